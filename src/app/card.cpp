/*
 * Holds one painter pointer for the whole program, without owning it.
 */
#include "app/card.h"

namespace lumi {

namespace {
CardPainter* g_painter = nullptr;
}

CardPainter* TheCardPainter() { return g_painter; }
void SetCardPainter(CardPainter* painter) { g_painter = painter; }

}  // namespace lumi

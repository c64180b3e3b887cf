// Runs the game binary headless and talks the line protocol with it (end-to-end tests).
#pragma once
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/data_dir.h"

namespace lumi::testing {

class ProtocolClient {
 public:
  // Starts `lumicel --headless` with a data folder of its own (or `data_dir` when given).
  explicit ProtocolClient(std::vector<std::string> args = {}, std::string data_dir = "") {
    if (data_dir.empty()) data_dir = temp_.path().string();
    std::vector<std::string> all = {LUMICEL_EXE, "--headless", "--data-dir", data_dir};
    all.insert(all.end(), args.begin(), args.end());
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[1]);
      close(out[0]);
      std::vector<char*> argv;
      for (auto& a : all) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    to_ = fdopen(in[1], "w");
    from_ = fdopen(out[0], "r");
  }
  ~ProtocolClient() {
    if (to_) fclose(to_);
    if (from_) fclose(from_);
    if (pid_ > 0 && !waited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  // Sends one command and returns its answer (null when the game said nothing).
  nlohmann::json Send(const std::string& line) {
    if (!to_ || !from_) return nullptr;
    std::fprintf(to_, "%s\n", line.c_str());
    std::fflush(to_);
    std::string answer;
    int c;
    while ((c = std::fgetc(from_)) != EOF && c != '\n') answer.push_back(static_cast<char>(c));
    if (answer.empty()) return nullptr;
    return nlohmann::json::parse(answer, nullptr, false);
  }
  // Sends one command without waiting for its answer (to kill the game while it works on it).
  void Post(const std::string& line) {
    if (!to_) return;
    std::fprintf(to_, "%s\n", line.c_str());
    std::fflush(to_);
  }
  // Kills the game at once (no goodbye), as a crash or a power cut would.
  void Kill() {
    if (pid_ > 0 && !waited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      waited_ = true;
    }
  }
  int Wait() {
    if (to_) {
      fclose(to_);
      to_ = nullptr;
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    waited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  const std::filesystem::path& dataDir() const { return temp_.path(); }
  // The game's process (to read its memory use or to kill it at a chosen moment).
  pid_t pid() const { return pid_; }

 private:
  TempDir temp_;
  pid_t pid_ = -1;
  FILE* to_ = nullptr;
  FILE* from_ = nullptr;
  bool waited_ = false;
};

// The object at `path` in the answer to `dump`, or null.
inline const nlohmann::json* FindObject(const nlohmann::json& dump, const std::string& path) {
  if (!dump.is_object() || !dump.contains("objects")) return nullptr;
  for (const auto& o : dump["objects"])
    if (o["path"] == path) return &o;
  return nullptr;
}
// The text of the object at `path` ("" when it has none or is not there).
inline std::string TextAt(const nlohmann::json& dump, const std::string& path) {
  const nlohmann::json* o = FindObject(dump, path);
  return o && (*o)["text"].is_string() ? (*o)["text"].get<std::string>() : std::string();
}
// Whether the object at `path` is there and active.
inline bool ActiveAt(const nlohmann::json& dump, const std::string& path) {
  const nlohmann::json* o = FindObject(dump, path);
  return o && (*o)["active"].get<bool>();
}

}  // namespace lumi::testing

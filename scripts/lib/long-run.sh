# Sourced by the long runs (scripts/kill-test.sh, scripts/soak.sh): their common options.

# long_run_options NAME COUNT_OPTION ARGS...
#   Reads --COUNT_OPTION N into count, --seed N into seed, --build DIR into build and --jobs N
#   into jobs (their defaults set beforehand), and checks that the numbers are whole numbers.
#   -h or --help prints the script's opening comment. Errors are said as NAME's and exit with 2.
long_run_options() {
  local name=$1 count_option=$2 n
  shift 2
  while [ $# -gt 0 ]; do
    case $1 in
      "--$count_option") count=${2:?--$count_option needs a number}; shift ;;
      --seed) seed=${2:?--seed needs a number}; shift ;;
      --build) build=${2:?--build needs a folder}; shift ;;
      --jobs) jobs=${2:?--jobs needs a number}; shift ;;
      -h|--help) sed -n '2,/^[^#]/{/^#/s/^# \{0,1\}//p}' "$0"; exit 0 ;;
      *) echo "$name: unknown option $1" >&2; exit 2 ;;
    esac
    shift
  done
  for n in "$count" "$seed" "$jobs"; do
    case $n in ''|*[!0-9]*) echo "$name: numbers only: $n" >&2; exit 2 ;; esac
  done
}

# Sourced by the scripts: each build directory is configured with every option it relies on,
# so that what one script left in a directory's cache never changes what another runs.
# Every ctest run fails when it finds no test, rather than passing with nothing checked.

brookwave_source=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# The player alone.
configure_player() {
  cmake -S "$brookwave_source" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBROOKWAVE_TESTS=OFF -DBROOKWAVE_BENCH=OFF -DBROOKWAVE_SANITIZE=OFF -DBROOKWAVE_FUZZ=OFF
}

# Everything, with the tests and benchmarks.
configure_tests() {
  cmake -S "$brookwave_source" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBROOKWAVE_TESTS=ON -DBROOKWAVE_BENCH=ON -DBROOKWAVE_SANITIZE=OFF -DBROOKWAVE_FUZZ=OFF
}

# The tests built with AddressSanitizer and UndefinedBehaviorSanitizer.
configure_sanitized_tests() {
  cmake -S "$brookwave_source" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DBROOKWAVE_TESTS=ON -DBROOKWAVE_BENCH=OFF -DBROOKWAVE_SANITIZE=ON -DBROOKWAVE_FUZZ=OFF
}

# The fuzz targets: clang, everything instrumented for libFuzzer, ASan and UBSan.
configure_fuzz() {
  CC=clang CXX=clang++ cmake -S "$brookwave_source" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DBROOKWAVE_TESTS=OFF -DBROOKWAVE_BENCH=OFF -DBROOKWAVE_SANITIZE=OFF -DBROOKWAVE_FUZZ=ON
}

# A release build for the Debian package: the player and what it installs, nothing else.
configure_package() {
  cmake -S "$brookwave_source" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DBROOKWAVE_TESTS=OFF -DBROOKWAVE_BENCH=OFF -DBROOKWAVE_SANITIZE=OFF
}

# ctest in build directory $1; further arguments go to ctest.
run_tests() {
  local dir=$1
  shift
  ctest --test-dir "$dir" --no-tests=error --output-on-failure "$@"
}

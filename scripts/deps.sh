# Shared set-up of scripts/test and scripts/demo: installs the Debian packages
# that are missing. Sourced, not run.
FEEDRA_PACKAGES=(cmake ninja-build g++ clang libboost-all-dev libmongoclient-dev liblog4cxx-dev
  zlib1g-dev libdeflate-dev liblzma-dev libgtest-dev libbenchmark-dev python3-bson python3-pandas)

feedra_install_deps() {
  local missing=()
  for p in "${FEEDRA_PACKAGES[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

feedra_jobs() { nproc 2>/dev/null || echo 4; }

# feedra_build <dir> [cmake args...]: configure once, then build incrementally.
feedra_build() {
  local dir=$1; shift
  if [ ! -f "$dir/build.ninja" ]; then
    cmake -S . -B "$dir" -G Ninja "$@"
  fi
  cmake --build "$dir" -j "$(feedra_jobs)"
}

# Sourced by the repo's commands: installs what the build and tests need
# when it is missing (with apt, as root), or says the exact command.
# shellcheck shell=bash

vxq_missing_packages() {
  local missing=() pkg
  for pkg in $(printf '%s\n' "$@" | awk '!seen[$0]++'); do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  echo "${missing[@]}"
}

# vxq_require PACKAGE...: every package installed, or exit with one message
# that names them all and the exact commands. Run as root, it installs them
# instead, all in one go.
vxq_require() {
  local missing
  missing=$(vxq_missing_packages "$@")
  [ -z "$missing" ] && return 0
  local needs_i386=""
  case " $missing " in
    *":i386 "*) dpkg --print-foreign-architectures 2>/dev/null | grep -qx i386 || needs_i386=1 ;;
  esac
  if [ "$(id -u)" -ne 0 ]; then
    {
      echo "Missing packages: $missing"
      echo "Install them as root, then run this again:"
      [ -n "$needs_i386" ] && echo "  dpkg --add-architecture i386"
      echo "  apt-get update && apt-get install -y --no-install-recommends $missing"
    } >&2
    exit 2
  fi
  echo "Installing: $missing" >&2
  [ -n "$needs_i386" ] && dpkg --add-architecture i386
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >&2 &&
    # shellcheck disable=SC2086
    apt-get install -y -qq --no-install-recommends $missing >&2 || {
      echo "apt-get failed" >&2
      exit 2
    }
}

VXQ_BUILD_PACKAGES=(cmake ninja-build g++-mingw-w64-i686 binutils-mingw-w64-i686 python3)
VXQ_WINE_PACKAGES=(wine wine32:i386)
VXQ_TEST_PACKAGES=(g++ googletest libgtest-dev libbenchmark-dev clang libclang-rt-14-dev python3 unzip
  git openssl osslsigncode)

# Wine. There are two prefixes, so that runs sharing a clone never stop
# each other: the tests' own, build/mingw/wineprefix, whose server lives as
# long as a test run and whose user settings the tests change for moments;
# and that of ./vxq, build/vxq-wine, whose server goes away by itself once
# idle for VXQ_WINE_IDLE seconds. Neither run touches the other's prefix.
VXQ_WINE_IDLE=120

vxq_wine_env() {
  # Wine takes only an absolute prefix.
  case $1 in
    /*) export WINEPREFIX="$1" ;;
    *) export WINEPREFIX="$PWD/$1" ;;
  esac
  export WINEARCH=win32 WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  unset DISPLAY
}

# vxq_wine_start PREFIX PERSISTENCE: creates the prefix when it is missing,
# starts its server (for PERSISTENCE seconds idle, or for good when empty)
# and warms it: the first Wine process after a server starts launches the
# services, which would hold that process's output pipe open as long as
# they run, so it is one with every stream on /dev/null. Serially only:
# first starts in parallel fail at random.
vxq_wine_start() {
  vxq_wine_env "$1"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Creating the Wine prefix $WINEPREFIX (about 600 MB; once)" >&2
    wineboot -i >/dev/null 2>&1 </dev/null
    # wineboot's own server must end first, or the persistence below would
    # not be taken.
    wineserver -w >/dev/null 2>&1 </dev/null
  fi
  # Exits 2 when a server already runs for the prefix.
  wineserver "-p$2" >/dev/null 2>&1 </dev/null || true
  wine cmd /c exit >/dev/null 2>&1 </dev/null
}

# The tests' prefix of build tree BUILD, started for good (vxq_wine_down
# ends it) with the user's date settings back at the locale's defaults.
vxq_wine_up() {
  vxq_wine_start "$1/wineprefix" ""
  wine reg delete 'HKCU\Control Panel\International' /v sShortDate /f >/dev/null 2>&1 </dev/null
  wine reg delete 'HKCU\Control Panel\International' /v sDate /f >/dev/null 2>&1 </dev/null
  return 0
}

vxq_wine_down() {
  [ -n "${WINEPREFIX:-}" ] && wineserver -k >/dev/null 2>&1
  return 0
}

# vxq_wrapper_wine REPO: the prefix of ./vxq, build/vxq-wine, made and
# warmed once, serially, and its server started again whenever it has gone
# away idle. A server already running was warmed by whoever started it:
# `wineserver -p` then exits with 2 and nothing more is done. The Wine
# server and its services outlive the caller, so they must not inherit the
# lock (9>&-), or they would hold it for as long as they run.
vxq_wrapper_wine() {
  local prefix="$1/build/vxq-wine"
  mkdir -p "$1/build"
  vxq_wine_env "$prefix"
  (
    flock 9
    local status=0
    if [ -f "$WINEPREFIX/system.reg" ]; then
      wineserver "-p$VXQ_WINE_IDLE" >/dev/null 2>&1 </dev/null 9>&- || status=$?
    fi
    [ "$status" -eq 2 ] || vxq_wine_start "$prefix" "$VXQ_WINE_IDLE" 9>&-
  ) 9>"$1/build/.vxq-wine.lock"
}

# vxq_wine_tests BUILD [CTEST-ARGUMENT...]: the Wine tests of build tree
# BUILD, from starting the tests' prefix to ending its server.
vxq_wine_tests() (
  local build=$1
  shift
  vxq_wine_up "$build"
  trap vxq_wine_down EXIT
  ctest --test-dir "$build" --output-on-failure "$@"
)

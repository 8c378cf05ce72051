# Sourced by the repo's commands: installs what the build and tests need
# when it is missing (with apt, as root), or says the exact command.
# shellcheck shell=bash

vxq_missing_packages() {
  local missing=() pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
  done
  echo "${missing[@]}"
}

# vxq_require PACKAGE...: every package installed, or exit with the command.
vxq_require() {
  local missing
  missing=$(vxq_missing_packages "$@")
  [ -z "$missing" ] && return 0
  local needs_i386=""
  case " $missing " in *":i386 "*) needs_i386=1 ;; esac
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Run as root:" >&2
    [ -n "$needs_i386" ] && echo "  dpkg --add-architecture i386" >&2
    echo "  apt-get update && apt-get install -y --no-install-recommends $missing" >&2
    exit 2
  fi
  echo "Installing: $missing" >&2
  if [ -n "$needs_i386" ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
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
VXQ_TEST_PACKAGES=(g++ googletest libgtest-dev libbenchmark-dev clang libclang-rt-14-dev python3)

# The Wine prefix of a build tree: created and warmed once, serially, before
# anything runs in it (first starts in parallel fail at random, and the
# services of a first start inside ctest can hold its output pipe open).
vxq_wine_env() {
  export WINEPREFIX="$1/wineprefix" WINEARCH=win32 WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  unset DISPLAY
}

vxq_wine_up() {
  vxq_wine_env "$1"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Creating the Wine prefix $WINEPREFIX" >&2
    wineboot -i >/dev/null 2>&1 </dev/null
  fi
  # Keeps the server running; it says so (and exits 2) when one already is.
  wineserver -p >/dev/null 2>&1 </dev/null || true
  wine cmd /c exit >/dev/null 2>&1 </dev/null
  # The user's own date settings start from the locale's defaults.
  wine reg delete 'HKCU\Control Panel\International' /v sShortDate /f >/dev/null 2>&1 </dev/null
  wine reg delete 'HKCU\Control Panel\International' /v sDate /f >/dev/null 2>&1 </dev/null
  return 0
}

vxq_wine_down() {
  [ -n "${WINEPREFIX:-}" ] && wineserver -k >/dev/null 2>&1
  return 0
}

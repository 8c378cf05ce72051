# Sourced by the repo's commands: installs what the build and tests need
# when it is missing (with apt, as root), or says the exact command; makes
# and starts the Wine prefixes. Each step that takes a while says so in one
# line and keeps the output of its tools in a log under build/.
# shellcheck shell=bash

# (./vxq sources it by the clone's full path, and so learns the clone's
# path without a program started.)
case ${BASH_SOURCE[0]} in
  */./* | */../*) VXQ_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd) ;;
  /*/scripts/setup.sh) VXQ_ROOT=${BASH_SOURCE[0]%/scripts/setup.sh} ;;
  *) VXQ_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd) ;;
esac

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
  [ -n "$needs_i386" ] && dpkg --add-architecture i386
  local count
  count=$(wc -w <<<"$missing")
  # shellcheck disable=SC2086
  vxq_step "installing $count packages with apt: $missing" "a minute or two" \
    "$VXQ_ROOT/build/apt.log" vxq_apt_install $missing || exit 2
}

# vxq_require_checked STAMP PACKAGE...: vxq_require, skipped when the file
# STAMP says that exactly these packages were all there at a moment after
# dpkg last changed anything (every install and removal rewrites its status
# file): asking dpkg takes some 10 ms a package, on every run of ./vxq.
vxq_require_checked() {
  local stamp=$1 checked="" status=/var/lib/dpkg/status
  shift
  if [ -f "$status" ] && [ "$stamp" -nt "$status" ] && read -r checked <"$stamp" &&
    [ "$checked" = "$*" ]; then
    return 0
  fi
  vxq_require "$@"
  if [ -f "$status" ]; then
    { [ -d "${stamp%/*}" ] || mkdir -p "${stamp%/*}"; printf '%s\n' "$*" >"$stamp"; } 2>/dev/null || true
  fi
}

# vxq_packages_checked STAMP PACKAGE...: whether STAMP (vxq_require_checked)
# says that each PACKAGE was there at a moment after dpkg last changed
# anything; dpkg is not asked.
vxq_packages_checked() {
  local stamp=$1 checked="" status=/var/lib/dpkg/status pkg
  shift
  [ -f "$status" ] && [ "$stamp" -nt "$status" ] && read -r checked <"$stamp" || return 1
  for pkg; do
    [[ " $checked " == *" $pkg "* ]] || return 1
  done
}

vxq_apt_install() {
  export DEBIAN_FRONTEND=noninteractive
  apt-get update && apt-get install -y --no-install-recommends "$@"
}

# What the set-up says goes to standard error, one line a step, under the
# name of the command that was run.
vxq_say() { echo "${0##*/}: $*" >&2; }

# vxq_step WHAT TIME LOG COMMAND...: runs COMMAND with all its output in LOG
# (made anew), saying on one line what it does, about how long it takes
# (TIME) and, once done, how long it took. When it fails, the end of LOG is
# shown; the line names LOG for the rest.
vxq_step() {
  local what=$1 time=$2 log=$3 status=0 start=$SECONDS
  shift 3
  mkdir -p "$(dirname "$log")"
  printf '%s: %s (%s; log: %s) ...' "${0##*/}" "$what" "$time" "$log" >&2
  "$@" >"$log" 2>&1 </dev/null || status=$?
  if [ "$status" -eq 0 ]; then
    echo " done, $((SECONDS - start)) s" >&2
    return 0
  fi
  echo " failed (status $status); the end of $log:" >&2
  tail -n 40 "$log" | sed 's/^/  /' >&2
  return "$status"
}

# vxq_locked LOCK COMMAND...: COMMAND in a subshell once it holds the lock
# file LOCK, waiting for whoever holds it. COMMAND runs without the lock's
# descriptor, so that nothing it leaves running (a Wine server and its
# services) holds the lock after it.
vxq_locked() {
  local lock=$1
  shift
  [ -d "${lock%/*}" ] || mkdir -p "${lock%/*}"
  (flock 9 && "$@" 9>&-) 9>"$lock"
}

# vxq_build_locked COMMAND...: COMMAND under the lock of every build in this
# clone's build/ (./vxq, ./run-tests, ./package, bench/run_bench.sh), so
# that no two build into one tree at once.
vxq_build_locked() { vxq_locked "$VXQ_ROOT/build/.vxq-build.lock" "$@"; }

VXQ_BUILD_PACKAGES=(cmake ninja-build g++-mingw-w64-i686 binutils-mingw-w64-i686 python3)
VXQ_WINE_PACKAGES=(wine wine32:i386)
# The window program's tests and pictures: a virtual X display (xvfb), the
# screenshot of it (x11-apps' xwd) and its conversion to PNG (imagemagick).
VXQ_TEST_PACKAGES=(g++ googletest libgtest-dev libbenchmark-dev clang libclang-rt-14-dev python3 unzip
  git openssl osslsigncode xvfb x11-apps imagemagick)

# Wine. There are two prefixes, so that runs sharing a clone never stop
# each other: the tests' own, build/mingw/wineprefix, whose server lives as
# long as a test run and whose user settings the tests change for moments;
# and that of ./vxq, build/vxq-wine, whose server goes away by itself once
# idle for VXQ_WINE_IDLE seconds. Neither run touches the other's prefix.
VXQ_WINE_IDLE=120

# The Unix locale names Wine is run under. Wine takes the Windows locale,
# and with it the ANSI code page, from the name, but the character set in
# which it reads the arguments and every Unix path from glibc's data for
# that name; under a name without data (or under C) letters outside ASCII
# cannot be converted, and wineboot then makes a prefix that never loads
# kernel32. So each name is given to glibc as the data of C.UTF-8 (see
# vxq_locale_farm): UTF-8 for the paths and arguments, and the Windows
# locale of the name. Nothing else of a locale comes from glibc; Wine has
# its own.
VXQ_UTF8_DATA=/usr/lib/locale/C.utf8
# The user locale of every Wine process, ours and the tests': ru-RU, code
# page 1251. A process started under another user locale than the last one
# rewrites the prefix's locale settings under the feet of those running.
VXQ_USER_LOCALE=ru_RU.UTF-8
# For each ANSI code page, a name Wine gives it for.
VXQ_CODE_PAGE_LOCALES=(874:th_TH.UTF-8 932:ja_JP.UTF-8 936:zh_CN.UTF-8 949:ko_KR.UTF-8
  950:zh_TW.UTF-8 1250:pl_PL.UTF-8 1251:ru_RU.UTF-8 1252:en_US.UTF-8 1253:el_GR.UTF-8
  1254:tr_TR.UTF-8 1255:he_IL.UTF-8 1256:ar_SA.UTF-8 1257:lt_LT.UTF-8 1258:vi_VN.UTF-8
  65001:hi_IN.UTF-8)

# vxq_code_page_locale CODE_PAGE: the name for the code page, or the user
# locale's for one the table does not have.
vxq_code_page_locale() {
  local entry
  for entry in "${VXQ_CODE_PAGE_LOCALES[@]}"; do
    [ "${entry%%:*}" = "$1" ] && echo "${entry#*:}" && return 0
  done
  echo "$VXQ_USER_LOCALE"
}

# vxq_locale_farm DIR: DIR, for LOCPATH, with every name above as a link to
# C.UTF-8's data (nothing where glibc has no C.UTF-8: Wine then falls back
# to LC_ALL).
vxq_locale_farm() {
  local entry
  [ -d "$VXQ_UTF8_DATA" ] || return 0
  [ -d "$1" ] || mkdir -p "$1"
  for entry in "${VXQ_CODE_PAGE_LOCALES[@]}"; do
    [ -e "$1/${entry#*:}" ] || ln -s "$VXQ_UTF8_DATA" "$1/${entry#*:}" 2>/dev/null || true
  done
}

# vxq_wine_env PREFIX: the environment of every Wine process for PREFIX,
# exported (the locale apart: see vxq_wine), and the locale names beside
# it, in VXQ_WINE_LOCPATH.
vxq_wine_env() {
  # Wine takes only an absolute prefix.
  case $1 in
    /*) export WINEPREFIX="$1" ;;
    *) export WINEPREFIX="$PWD/$1" ;;
  esac
  export WINEARCH=win32 WINEDEBUG=-all
  # Else the first start may wait on an installer of Mono or Gecko.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  unset DISPLAY
  local parent=${WINEPREFIX%/}
  VXQ_WINE_LOCPATH=${parent%/*}/locale
  vxq_locale_farm "$VXQ_WINE_LOCPATH"
}

# vxq_wine TOOL ARGUMENT...: wine, wineboot or wineserver for the prefix of
# vxq_wine_env, under the user locale. (The names go to the program alone:
# bash sets no locale of its own for a program's assignments.)
vxq_wine() { LOCPATH="$VXQ_WINE_LOCPATH" LC_ALL="$VXQ_USER_LOCALE" "$@"; }

# vxq_cmake_wine PREFIX: what the build (cmake/WineEnvironment.cmake) takes
# from here, one NAME=VALUE a line: the environment of vxq_wine for PREFIX,
# the user locale and the code page table.
vxq_cmake_wine() {
  (
    vxq_wine_env "$1"
    local name
    for name in WINEPREFIX WINEARCH WINEDEBUG WINEDLLOVERRIDES; do
      echo "$name=${!name}"
    done
    echo "LC_ALL=$VXQ_USER_LOCALE"
    echo "LOCPATH=$VXQ_WINE_LOCPATH"
    echo "VXQ_USER_LOCALE=$VXQ_USER_LOCALE"
    echo "VXQ_CODE_PAGE_LOCALES=${VXQ_CODE_PAGE_LOCALES[*]}"
  )
}

# A prefix is whole once this file is in it: written only after wineboot
# made it and a program ran in it. A prefix without it (wineboot failed or
# was interrupted, or an older set-up made it) is removed and made anew.
VXQ_WINE_MADE=.vxq-made

vxq_wine_make() {
  if [ -e "$WINEPREFIX" ]; then
    vxq_say "the Wine prefix $WINEPREFIX was not made whole (an interrupted or failed creation); making it anew"
    vxq_wine wineserver -k >/dev/null 2>&1 </dev/null
    rm -rf "$WINEPREFIX"
  fi
  vxq_step "making the Wine prefix $WINEPREFIX, once" "about 600 MB, half a minute" \
    "$WINEPREFIX.log" vxq_wine_create || {
    vxq_say "the Wine prefix could not be made; run this again to try once more"
    return 2
  }
}

# wineboot's own server must end before the prefix is used, or the
# persistence asked for later would not be taken; so must that of the check.
vxq_wine_create() {
  vxq_wine wineboot -i && vxq_wine wineserver -w &&
    vxq_wine wine cmd /c exit && vxq_wine wineserver -w &&
    echo "made by wineboot -i, $(wine --version)" >"$WINEPREFIX/$VXQ_WINE_MADE"
}

# vxq_wine_start PREFIX PERSISTENCE: makes the prefix when it is not whole,
# starts its server (for PERSISTENCE seconds idle, or for good when empty)
# and warms it: the first Wine process after a server starts launches the
# services, which would hold that process's output pipe open as long as
# they run, so it is one with every stream on /dev/null. Serially only:
# first starts in parallel fail at random.
vxq_wine_start() {
  vxq_wine_env "$1"
  [ -f "$WINEPREFIX/$VXQ_WINE_MADE" ] || vxq_wine_make || exit 2
  vxq_wine_warm "$2" || exit 2
}

# vxq_wine_warm PERSISTENCE: the server and the first program, with what
# they say in WINEPREFIX.start.log (made anew). When the program does not
# run (no folder for Wine's sockets, say, under a TMPDIR that does not
# exist), it says so, with the end of that log.
vxq_wine_warm() {
  local log="$WINEPREFIX.start.log" status=0
  {
    # Exits 2 when a server already runs for the prefix.
    vxq_wine wineserver "-p$1" || true
    vxq_wine wine cmd /c exit || status=$?
  } >"$log" 2>&1 </dev/null
  [ "$status" -eq 0 ] && return 0
  vxq_say "Wine does not start (wine cmd /c exit in the prefix $WINEPREFIX: status $status); the end of $log:"
  tail -n 20 "$log" | sed 's/^/  /' >&2
  return 2
}

# The tests' prefix of build tree BUILD, started for good (vxq_wine_down
# ends it) with the user's date settings back at the locale's defaults.
vxq_wine_up() {
  vxq_wine_start "$1/wineprefix" ""
  # The user's own date settings that a test left behind go; a prefix
  # without them answers "reg delete" with a failure, which is no fault.
  vxq_wine wine reg delete 'HKCU\Control Panel\International' /v sShortDate /f >/dev/null 2>&1 </dev/null || true
  vxq_wine wine reg delete 'HKCU\Control Panel\International' /v sDate /f >/dev/null 2>&1 </dev/null || true
  return 0
}

vxq_wine_down() {
  [ -n "${WINEPREFIX:-}" ] && vxq_wine wineserver -k >/dev/null 2>&1
  return 0
}

# vxq_wrapper_wine REPO: the prefix of ./vxq, build/vxq-wine, made and
# warmed once, serially, and its server started again whenever it has gone
# away idle. A server already running was warmed by whoever started it:
# `wineserver -p` then exits with 2 and nothing more is done. One caller at
# a time; the server and its services, which outlive it, never hold the
# lock (vxq_locked).
vxq_wrapper_wine() {
  vxq_wine_env "$1/build/vxq-wine"
  vxq_locked "$1/build/.vxq-wine.lock" vxq_wrapper_wine_start || exit 2
}

vxq_wrapper_wine_start() {
  local status=0
  if [ -f "$WINEPREFIX/$VXQ_WINE_MADE" ]; then
    vxq_wine wineserver "-p$VXQ_WINE_IDLE" >/dev/null 2>&1 </dev/null || status=$?
  fi
  [ "$status" -eq 2 ] || vxq_wine_start "$WINEPREFIX" "$VXQ_WINE_IDLE"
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

# Sourced by ./run: a private X screen and Wine prefix for the Win32 tests
# and the demo. Nothing here touches the user's own desktop or ~/.wine.
#
#   wine_env_start NAME WIDTHxHEIGHT [64|32]   # Xvfb + prefix build/wine/NAME + wineserver -p
#   wine_env_stop                              # undoes the above
#
# 64 (the default) runs the x86_64 twins under wine64. 32 runs the i686
# programs and the DLLs users install under Wine's 32-bit loader, emulated by
# qemu-user through tools/wine32. Each environment is a set of exported
# variables, so two can run side by side in two subshells.

WINE_ENV_TOOLS=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver

wine_env_arch() {  # 64 | 32: sets WINE, WINESERVER and the loader variables
  if [ "${1:-64}" = 32 ]; then
    local piece
    for piece in /usr/bin/qemu-i386-static /usr/lib/wine/wine /usr/lib/wine/wineserver64; do
      if [ ! -x "$piece" ]; then
        echo "winenv: $piece is missing: the 32-bit tests need qemu-user-static, wine32:i386 and wine64 (tools/deps.sh)" >&2
        return 1
      fi
    done
    # The loader tree that tools/wine32 needs: a copy of the loader (its
    # folder is where Wine looks for the loader of each child process), the
    # script beside it, and the paths Wine finds from there.
    local tree=$TUNAVO_BUILD/wine/loader32
    if [ ! -f "$tree/lib/wine/wine" ] || ! cmp -s /usr/lib/wine/wine "$tree/lib/wine/wine"; then
      mkdir -p "$tree/lib/wine" "$tree/lib/i386-linux-gnu" "$tree/share"
      cp /usr/lib/wine/wine "$tree/lib/wine/wine"
      ln -sfn /usr/lib/i386-linux-gnu/wine "$tree/lib/i386-linux-gnu/wine"
      ln -sfn /usr/share/wine "$tree/share/wine"
      ln -sfn /usr/lib/wine/wineserver64 "$tree/lib/wine/wineserver"
    fi
    ln -sfn "$WINE_ENV_TOOLS/wine32" "$tree/lib/wine/wine32"
    WINE=$tree/lib/wine/wine32
    # The native server serves 32-bit clients, and every child process must
    # be started through qemu as well.
    WINESERVER=/usr/lib/wine/wineserver64
    export WINELOADER=$WINE WINESERVER WINEARCH=win32
  else
    WINE=/usr/lib/wine/wine64
    WINESERVER=/usr/lib/wine/wineserver
    unset WINELOADER WINEARCH
    export WINESERVER
  fi
}

wine_env_start() {
  local name=$1 size=$2 arch=${3:-64} n=
  wine_env_arch "$arch" || return 1
  export WINEDEBUG=-all
  # No Mono or Gecko installers: nothing here needs .NET or HTML.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  export WINEPREFIX=$TUNAVO_BUILD/wine/$name
  if [ -n "${TUNAVO_USE_DISPLAY:-}" ]; then
    export DISPLAY=$TUNAVO_USE_DISPLAY
    WINE_ENV_XVFB=
  else
    # Xvfb picks a free display itself and says which: two environments
    # started at the same moment cannot take the same one.
    local said
    said=$(mktemp)
    Xvfb -displayfd 1 -screen 0 "${size}x24" -nolisten tcp >"$said" 2>/dev/null &
    WINE_ENV_XVFB=$!
    for _ in $(seq 200); do
      n=$(head -n1 "$said" | tr -dc 0-9)
      [ -n "$n" ] && [ -e "/tmp/.X11-unix/X$n" ] && break
      sleep 0.05
    done
    rm -f "$said"
    if [ -z "$n" ]; then
      echo "winenv: Xvfb did not start" >&2
      return 1
    fi
    export DISPLAY=:$n
  fi
  mkdir -p "$WINEPREFIX"
  # A persistent server makes each later program start in a fraction of a second.
  "$WINESERVER" -p
  # Boot (or first create) the prefix here, with output to nowhere: the
  # service processes it starts stay alive and would otherwise hold on to the
  # output pipe of whichever test happened to start them.
  # Under the emulator a prefix's first boot has been seen to hang for good
  # after its wineserver crashed part-way, with the boot's processes left
  # waiting on the dead server: past the limit they are ended and the
  # prefix is made again, once.
  local attempt status
  for attempt in 1 2; do
    status=0
    timeout "${TUNAVO_WINEBOOT_LIMIT:-600}" "$WINE" wineboot -i </dev/null >/dev/null 2>&1 || status=$?
    [ "$status" -eq 124 ] || break
    echo "winenv: booting $WINEPREFIX hung (attempt $attempt); ending its processes" >&2
    wine_env_end_prefix_processes
    if [ "$attempt" = 1 ]; then
      rm -rf "$WINEPREFIX"; mkdir -p "$WINEPREFIX"
      "$WINESERVER" -p
    fi
  done
  # There is no window manager on the private screen: unmanaged windows keep
  # Wine from waiting two seconds for one at every DestroyWindow.
  grep -q '"Managed"="N"' "$WINEPREFIX/user.reg" 2>/dev/null ||
    "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1 || true
  # No debugger for a program that crashes: the test reports the crash, and
  # winedbg would wait for a person (under qemu it hangs the run).
  grep -q '"Debugger"=""' "$WINEPREFIX/system.reg" 2>/dev/null ||
    "$WINE" reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\AeDebug' /v Debugger /d '' /f \
      </dev/null >/dev/null 2>&1 || true
  # Wine's default Direct3D renderer draws each frame of an 8-bit DirectDraw
  # primary through OpenGL on llvmpipe (about 50 ms); its GDI renderer takes
  # about 2.5 ms, which is what the full-screen modules are measured against.
  grep -q '"renderer"="gdi"' "$WINEPREFIX/user.reg" 2>/dev/null ||
    "$WINE" reg add 'HKCU\Software\Wine\Direct3D' /v renderer /d gdi /f </dev/null >/dev/null 2>&1 ||
    true
  # The emulated desktop process dies soon after boot and leaves a stale
  # cursor-clipping window behind (see tools/wine/forget_clip_window.cpp).
  if [ "$arch" = 32 ]; then
    local forget=$TUNAVO_BUILD/win32/tools/wine/forget_clip_window.exe
    if [ -f "$forget" ]; then
      local said
      said=$("$WINE" "$forget" </dev/null 2>/dev/null) ||
        echo "winenv: ${said:-the clipping window could not be forgotten}" >&2
    else
      echo "winenv: $forget is not built; a second DirectDraw exclusive session in one process will fail" >&2
    fi
  fi
}

# Every process of this prefix, found by its environment: a hung boot's
# processes no longer answer their (dead) server.
wine_env_end_prefix_processes() {
  local pid
  "$WINESERVER" -k >/dev/null 2>&1 || true
  for pid in $(pgrep -f 'wine|qemu-i386' || true); do
    [ "$pid" = "$$" ] && continue
    if { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX"; then
      kill -9 "$pid" 2>/dev/null || true
    fi
  done
}

wine_env_stop() {
  "$WINESERVER" -k >/dev/null 2>&1 || true
  "$WINESERVER" -w >/dev/null 2>&1 || true
  if [ -n "${WINE_ENV_XVFB:-}" ]; then
    kill "$WINE_ENV_XVFB" 2>/dev/null || true
    wait "$WINE_ENV_XVFB" 2>/dev/null || true
  fi
  WINE_ENV_XVFB=
}

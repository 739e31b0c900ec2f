# Sourced by ./run: a private X screen and Wine prefix for the Win32 tests
# and the demo. Nothing here touches the user's own desktop or ~/.wine.
#
#   wine_env_start NAME WIDTHxHEIGHT   # Xvfb + prefix build/wine/NAME + wineserver -p
#   wine_env_stop                      # undoes the above

WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver

wine_env_start() {
  local name=$1 size=$2 n
  export WINEDEBUG=-all
  # No Mono or Gecko installers: nothing here needs .NET or HTML.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  export WINEPREFIX=$TUNAVO_BUILD/wine/$name
  if [ -n "${TUNAVO_USE_DISPLAY:-}" ]; then
    export DISPLAY=$TUNAVO_USE_DISPLAY
    WINE_ENV_XVFB=
  else
    for n in $(seq 91 190); do
      [ -e /tmp/.X$n-lock ] || [ -e /tmp/.X11-unix/X$n ] || break
    done
    Xvfb :$n -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
    WINE_ENV_XVFB=$!
    export DISPLAY=:$n
    for _ in $(seq 100); do [ -e /tmp/.X11-unix/X$n ] && break; sleep 0.05; done
  fi
  mkdir -p "$WINEPREFIX"
  # A persistent server makes each later program start in a fraction of a second.
  "$WINESERVER" -p
  # Boot (or first create) the prefix here, with output to nowhere: the
  # service processes it starts stay alive and would otherwise hold on to the
  # output pipe of whichever test happened to start them.
  "$WINE" wineboot -i </dev/null >/dev/null 2>&1 || true
  # There is no window manager on the private screen: unmanaged windows keep
  # Wine from waiting two seconds for one at every DestroyWindow.
  grep -q '"Managed"="N"' "$WINEPREFIX/user.reg" 2>/dev/null ||
    "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1 || true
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

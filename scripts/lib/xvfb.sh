# Sourced: starts an X server of our own on the first free display from 90 on
# (size from XVFB_SCREEN, default 1280x1024x24), exports DISPLAY, and stops the
# server when the calling script exits. Ends the script when none comes up.
source "$(dirname "${BASH_SOURCE[0]}")/xserver.sh"
trap frl_stop_xvfb EXIT
frl_xvfb_start 90 140 "${XVFB_SCREEN:-1280x1024x24}" || exit 1
export DISPLAY="$FRL_XVFB_DISPLAY"

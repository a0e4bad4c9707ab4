#!/usr/bin/env bash
# Makes the two toolbox bitmaps, 16 x 15 pixels as toolboxes show them: the Help control's
# question mark and the SMSMail control's envelope. Needs ImageMagick (scripts/packages.sh).
set -euo pipefail
cd "$(dirname "$0")"
convert -size 16x15 xc:'#c0c0c0' -fill '#c00000' -draw 'rectangle 1,1 14,13' \
  -fill white -font DejaVu-Sans-Bold -pointsize 13 -gravity center -annotate +0+0 '?' -type TrueColor BMP3:help.bmp
convert -size 16x15 xc:'#c0c0c0' -fill white -stroke black -draw 'rectangle 1,3 14,12' \
  -fill none -draw 'polyline 1,3 7,8 8,8 14,3' -type TrueColor BMP3:smsmail.bmp

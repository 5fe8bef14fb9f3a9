#!/usr/bin/env bash
# Runs one Windows program under Wine, with the null sink for winmm (the unit tests play
# through the audio device): wine_run.sh PROGRAM.exe [ARGUMENTS...]
source "$(dirname "$0")/wine_env.sh"
start_null_sink
exec "$wine" "$@"

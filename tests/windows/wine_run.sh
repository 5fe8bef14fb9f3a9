#!/usr/bin/env bash
# Runs one Windows program under Wine: wine_run.sh PROGRAM.exe [ARGUMENTS...]
source "$(dirname "$0")/wine_env.sh"
exec "$wine" "$@"

# SPDX-FileCopyrightText: 2026-2027 The Tavro authors
# SPDX-License-Identifier: Apache-2.0

# The one way the repository's shell scripts take their arguments, sourced at their top:
#   . "$(dirname "$0")/../scripts/arguments.sh" "$@"
# -h or --help prints the script's leading comment (its usage, without the SPDX lines of its
# licence) and exits 0; any other argument that starts with "-" and is not one of the options the
# script names in script_options is refused with exit code 2, so that an option is never taken
# for a folder or a file to write.
script_options=${script_options:-}
for argument in "$@"; do
  case "$argument" in
  -h | --help)
    sed -n '2,/^[^#]/{/^# SPDX-/d;/^#/s/^# \{0,1\}//p}' "$0"
    exit 0
    ;;
  -*)
    case " $script_options " in
    *" $argument "*) ;;
    *)
      echo "$(basename "$0"): '$argument' is not an option of this script, and a path may not start with '-' (--help)" >&2
      exit 2
      ;;
    esac
    ;;
  esac
done
unset argument

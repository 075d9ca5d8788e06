# What the render tool's shell tests share, sourced as `. render_tool_lib.sh TOOL NAME`:
# render (the tool's path, TOOL), a scratch folder E2E_TMP named after NAME, the
# end-to-end helpers (tests/support/e2e_common.sh) and the report at the end, which names
# the tool tested and fails a script that died before its last check.
set -u
render=$1
E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/quillo-$2.XXXXXX")
E2E_LOG=/dev/null
. "$(dirname "${BASH_SOURCE[0]}")/../support/e2e_common.sh"
trap 'ended_with $?; end_script "the tool tested" echo "$render"' EXIT

# Sourced by the scripts: `jobs` is the number of build (and test) jobs, VGADEMO_JOBS or,
# when that is unset or empty, every core.
jobs="${VGADEMO_JOBS:-$(nproc)}"
if ! [[ $jobs =~ ^[1-9][0-9]*$ ]]; then
  echo "${0##*/}: VGADEMO_JOBS accepts a number of jobs from 1 up, not '$jobs'" >&2
  exit 64
fi

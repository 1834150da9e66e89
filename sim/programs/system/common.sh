# Shared by the stand-in programs: the machine's state, and the log of what was run.
state=/run/lanprobe-sim
printf '%s\n' "${0##*/}${1+ $*}" >>$state/commands

fail() {
  echo "${0##*/}: $*" >&2
  exit 1
}

is_loaded() { [ -e "$state/loaded/$1" ]; }

# Brings /proc/devices into line with the loaded modules.
list_devices() {
  printf 'Character devices:\n  1 mem\n  5 /dev/tty\n'
  if is_loaded b06kdiag; then echo '240 bcm_diag'; fi
  if is_loaded iqvlinux; then echo '243 nal'; fi
} >$state/devices

load_module() {
  : >"$state/loaded/$1"
  list_devices
}

# for_each_port DRIVER FUNCTION: calls the function for each interface of that driver, with
# $number, $name, $mac, $health and $plug set.
for_each_port() {
  while read -r number name driver mac health plug; do
    if [ "$driver" = "$1" ]; then "$2"; fi
  done <$state/ports
}

loops_back() { [ "$health" = sound ] && [ "$plug" = plugged ]; }

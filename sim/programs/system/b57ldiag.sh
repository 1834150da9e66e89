# The body of b57ldiagi and b57ldiagi64.
is_loaded tg3d || fail "the diagnostic driver is not loaded"

# A port's id is one character. The ports beyond the last id are not listed.
ids=0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ
port_id() { echo $ids | cut -c $((number + 1)); }

list_port() {
  id=$(port_id)
  if [ -n "$id" ]; then echo "$id  5704C  PCIX-64  $mac  5.2.3"; fi
  selected=${selected:-$id}
}
test_port() {
  if [ "$(port_id)" = "$selected" ] && loops_back; then verdict=Passed; fi
}

for_each_port tg3 list_port
while read -r command arguments; do
  case $command in
    device) selected=${arguments:-$selected} ;;
    pkttest)
      verdict=FAILED
      for_each_port tg3 test_port
      echo "Packet test on device $selected: $verdict"
      ;;
    q | quit) break ;;
  esac
done

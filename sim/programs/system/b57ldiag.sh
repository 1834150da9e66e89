# The body of b57ldiagi and b57ldiagi64.
is_loaded tg3d || fail "the diagnostic driver is not loaded"

list_port() {
  echo "$number  5704C  PCIX-64  $mac  5.2.3"
  selected=${selected:-$number}
}
test_port() {
  if [ "$number" = "$selected" ] && loops_back; then verdict=Passed; fi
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

#!/usr/bin/env bash
# acqhost's command line: the class list, the board listing, and that a wrong board, task, transfer or
# channel list names what is valid and fails; the calibration data of a board's EEPROM; the routes
# found between two terminals.
set -u
acqhost="$1"
failures=0

# expect EXIT PATTERN ARGS...: the exit code and a line of the output (stdout and stderr).
expect() {
  local exit="$1" pattern="$2"
  shift 2
  local output code
  output="$("$acqhost" "$@" 2>&1)"
  code=$?
  if [ "$code" != "$exit" ] || ! grep -qE -- "$pattern" <<<"$output"; then
    echo "acqhost $*: exit $code, wanted $exit and /$pattern/; said:"
    echo "$output"
    failures=$((failures + 1))
  fi
}

# Every class the module registers, each once: settings, supervisors, primitives and topographies.
classes="$("$acqhost" classes)"
if [ "$(wc -l <<<"$classes")" != 182 ] || [ -n "$(sort <<<"$classes" | uniq -d)" ]; then
  echo "acqhost classes: $(wc -l <<<"$classes") lines, wanted 182 distinct names; repeated: $(sort <<<"$classes" | uniq -d)"
  failures=$((failures + 1))
fi
expect 0 '^nACQRT100::tDriver$' classes
expect 0 '^nACQRT100::tZarvoLineFilterSettings$' classes
expect 0 '^nACQRT100::tDMMSupervisor$' classes
expect 0 '^nACQRT100::tPCIZarvoChangeDetectionPrimitive$' classes
expect 0 '^nACQRT100::tPrimDataIdentifier<nACQPM::tModrakCartridgeSPIPrimData>$' classes
expect 0 '^nUSBQuenna::tTopography$' classes
expect 0 '^pci +PCI board .*; tasks: ai, ao, cdi, cdo, dio, change, freqout$' boards
expect 0 '^usb-pyrrin +first-generation USB board, 8 analog inputs, 2 analog outputs; tasks: ai, ao, dio, change, freqout$' boards
expect 0 '^1,1$' run usb-pyrrin dio --transfer immediate --samples 2 --channels 0,7
# The names stand in a column of their own, two spaces from the summaries, however long the longest.
boards="$("$acqhost" boards)"
if [ "$(cut -c1-18 <<<"$boards" | grep -cvE '^[a-z0-9-]+ +$')" != 0 ] || ! grep -q '^pci  ' <<<"$boards"; then
  echo "acqhost boards: the names are not a column of their own:"
  echo "$boards"
  failures=$((failures + 1))
fi
# Every row of the board table that has a function to run, with the tasks its functions allow.
if [ "$(wc -l <<<"$boards")" != 12 ]; then
  echo "acqhost boards: $(wc -l <<<"$boards") boards, wanted 12"
  failures=$((failures + 1))
fi
expect 0 '^pcie +PCIe board .*; tasks: ai, dio, freqout$' boards
expect 0 '^pci-37pin-lintra +PCI board with a 37-pin connector .*; tasks: ai, dio, freqout$' boards
expect 0 '^usb-isolated +isolated USB board .*; tasks: ai, dio, freqout$' boards
expect 0 '^1,520093697$' run pxi ai --samples 2 --channels 0,31
expect 1 "^acqhost: task ai on board pxi has no channel 32; its channels are 0 to 31$" run pxi ai --channels 32
expect 1 "^acqhost: task ai on board usb-isolated has no channel 4; its channels are 0 to 3, 16 and 17$" \
  run usb-isolated ai --channels 4
# The isolated board's inputs 16 and 17 sit behind the front end's switches, which the run closes.
expect 0 '^17409,1,16385$' run usb-isolated ai --samples 2 --channels 17,0,16
expect 0 '^ai17,ai0,ai16$' run usb-isolated ai --transfer immediate --samples 2 --channels 17,0,16
expect 0 '^2,4098$' run pxie ao --transfer interrupt --samples 3 --channels 1,0
expect 1 "^acqhost: board pci-37pin has no task 'ao'; its tasks are: ai, dio, freqout$" run pci-37pin ao
expect 1 "^acqhost: task dio on board pci-37pin has no channel 8; its channels are 0 to 7$" \
  run pci-37pin dio --channels 0,8
expect 1 "^acqhost: task change on board pxi has no channel 8; its channels are 0 to 7$" \
  run pxi change --channels 8
# The 37-pin row without port 0 drives its output-only PFI lines 6 to 9, read from the board.
expect 0 '^line0,line3$' run pci-37pin-lintra dio --samples 2 --channels 0,3
expect 0 '^1,1$' run pci-37pin-lintra dio --samples 2 --channels 0,3
# Without --transfer a run takes the task's first transfer on the board.
expect 0 '^100037$' run lab-station dmm --samples 2
expect 1 "^acqhost: task dmm has no transfer 'dma'; its transfers are: immediate$" run lab-station dmm --transfer dma
expect 1 "^acqhost: no board 'pcx'; the boards are: pci, pxi, pcie, pxie, pci-37pin, pci-37pin-lintra, usb, usb-isolated, usb-pyrrin, usb-quenna, lab-station, lab-station-lite$" run pcx ai
expect 1 "^acqhost: board pci has no task 'dance'; its tasks are: ai, ao, cdi, cdo, dio, change, freqout$" run pci dance
expect 1 "^acqhost: task ai has no transfer 'smoke'; its transfers are: dma, interrupt, immediate, immediate-dma$" \
  run pci ai --transfer smoke
expect 1 "^acqhost: --channels takes channel numbers separated by commas, not '0,x'$" run pci ai --channels 0,x
expect 1 "^acqhost: task ai on board pci has no channel 16; its channels are 0 to 15$" run pci ai --channels 0,16
expect 1 "^acqhost: task change on board pci has no channel 32; its channels are 0 to 31$" \
  run pci change --transfer immediate --channels 0,32
expect 0 '^ai record 1 mode 3: BBBCBDBE B7B8B9BA B3B4B5B6 AFB0B1B2 AE$' eeprom pci
expect 0 '^section 14694: base 420, 388 bytes$' eeprom pci
# The factory section, read with that section selected: each byte 0x40 above the calibration's.
expect 0 '^factory ai record 1 mode 3: FBFCFDFE F7F8F9FA F3F4F5F6 EFF0F1F2 EE$' eeprom pci
expect 0 '^text 14692: S0042$' eeprom pci
expect 1 "^acqhost: no board 'pcx'; the boards are: pci, pxi, pcie, pxie, pci-37pin, pci-37pin-lintra, usb, usb-isolated, usb-pyrrin, usb-quenna, lab-station, lab-station-lite$" eeprom pcx
# A USB board's flash through the same supervisor: its calibration sections hold fewer records.
expect 0 '^ai record 1 mode 3: BBBCBDBE B7B8B9BA B3B4B5B6 AFB0B1B2 AE$' eeprom usb
expect 0 '^section 14694: base 296, 264 bytes$' eeprom usb-pyrrin
expect 0 '^factory ai record 0 mode 1: 5D5E5F60 595A5B5C 55565758 51525354 50$' eeprom usb-pyrrin
expect 0 '^text 14690: CAL$' eeprom usb-quenna
# On demand on the USB boards: the input above the scan's low ten bits, over either tap; buffered
# over a bulk endpoint on both generations.
expect 0 '^1,3073$' run usb ai --transfer immediate --samples 2 --channels 0,3
expect 0 '^1,3073$' run usb-pyrrin ai --transfer immediate --samples 2 --channels 0,3
expect 0 '^1,3073$' run usb ai --samples 2 --channels 0,3
expect 0 '^1,3073$' run usb-quenna ai --transfer dma --samples 2 --channels 0,3
expect 1 "^acqhost: task ai has no transfer 'interrupt'; its transfers are: dma, immediate$" \
  run usb-quenna ai --transfer interrupt
expect 0 '^route group 0 selector 0x10000030 value 3$' route pci PFI3 ai/StartTrigger
expect 0 '^write16 0x1A2 0x30$' route pci PFI3 ai/StartTrigger
expect 0 '^route group 1 selector 0x00000000 value 1$' route pci PFI3 ai/StartTrigger
expect 0 '^write16 0x1C0 0x2$' route pci PFI2 ctr0/Source
expect 0 '^route group 1 selector 0x10000030 value 5$' route usb-pyrrin PFI5 ai/StartTrigger
expect 1 '^acqhost: connecting the terminals failed: error -50256' route pci ai/StartTrigger PFI3
# What the outputs saw: a code a channel and scan, written on demand or refilled by interrupt or DMA.
expect 0 '^ao1,ao3$' run pci ao --transfer immediate --samples 3 --channels 1,3
expect 0 '^2,4098$' run pci ao --transfer immediate --samples 3 --channels 1,3
expect 0 '^2,4098$' run pci ao --transfer interrupt --samples 3 --channels 1,3
expect 0 '^2,4098$' run pci ao --transfer dma --samples 3 --channels 1,3
expect 0 '^2,4098$' run pci ao --samples 3 --channels 1,3
expect 1 "^acqhost: task ao has no transfer 'immediate-dma'; its transfers are: dma, immediate, interrupt$" \
  run pci ao --transfer immediate-dma
# On the USB boards of both generations: written on demand, a scan at each software update, or sent
# over a bulk endpoint into the FIFO, which the board's clock empties.
expect 0 '^2,4098$' run usb ao --transfer immediate --samples 3 --channels 1,0
expect 0 '^2,4098$' run usb-pyrrin ao --transfer immediate --samples 3 --channels 1,0
expect 0 '^2,4098$' run usb ao --transfer dma --samples 3 --channels 1,0
expect 0 '^2,4098$' run usb-quenna ao --samples 3 --channels 1,0
expect 1 "^acqhost: task ao has no transfer 'interrupt'; its transfers are: dma, immediate$" run usb ao --transfer interrupt
# Static lines read back, a change sample a driven change, and the frequency output as set.
expect 0 '^pfi0,pfi3$' run pci dio --transfer immediate --samples 2 --channels 0,3
expect 0 '^1$' run pci change --transfer immediate --samples 2 --channels 0,1
expect 0 '^2147483648$' run pci change --transfer immediate --samples 2 --channels 0,31
expect 0 '^128$' run usb-pyrrin change --transfer immediate --samples 2 --channels 0,7
expect 0 '^5,0,1$' run pci freqout --transfer immediate --channels 5
# The lab station's instruments: the multimeter's readings, the generator as it ran, and the levels
# each supply channel was set to, interleaved over the channel list.
expect 0 '^lab-station +lab station: .*; tasks: dmm, fgen, vps, scope$' boards
expect 0 '^100037$' run lab-station dmm --transfer immediate --samples 2
expect 0 '^1,1,1,100000,3,4,5,6,7$' run lab-station fgen --transfer immediate
expect 0 '^42,253$' run lab-station vps --transfer immediate --samples 2 --channels 2,0
expect 1 "^acqhost: task vps on board lab-station has no channel 3; its channels are 0 to 2$" \
  run lab-station vps --transfer immediate --channels 3
# The small station has the same multimeter and generator and one supply channel, and no digitizer.
expect 0 '^lab-station-lite +lab station: .*; tasks: dmm, fgen, vps$' boards
expect 0 '^100037$' run lab-station-lite dmm --transfer immediate --samples 2
expect 0 '^1,1,1,100000,3,4,5,6,7$' run lab-station-lite fgen --transfer immediate
expect 0 '^42$' run lab-station-lite vps --transfer immediate --samples 2
expect 1 "^acqhost: task vps on board lab-station-lite has no channel 1; its channels are 0 to 0$" \
  run lab-station-lite vps --transfer immediate --channels 1
expect 1 "^acqhost: board lab-station-lite has no task 'scope'; its tasks are: dmm, fgen, vps$" \
  run lab-station-lite scope
# The oscilloscope's record, fetched from the lab station's digitizer: its eighth scan, and too short a
# record.
expect 0 '^22,185$' run lab-station scope --transfer immediate --samples 8
expect 1 'error -50005' run lab-station scope --transfer immediate --samples 3
# Port 0 as the instrument drives it at each sample clock, and as the output drove it.
expect 0 '^4294770690$' run pci cdi --transfer interrupt --samples 3
expect 0 '^3489660930$' run pci cdo --transfer immediate --samples 3
expect 0 '^3489660930$' run pci cdo --transfer dma --samples 3
# The same on the USB boards with correlated FIFOs, over a bulk endpoint each way, and by requests.
expect 0 '^4294770690$' run usb cdi --samples 3
expect 0 '^4294770690$' run usb-quenna cdi --transfer dma --samples 3
expect 0 '^4294770690$' run usb cdi --transfer immediate --samples 3
expect 0 '^3489660930$' run usb cdo --samples 3
expect 0 '^3489660930$' run usb-quenna cdo --transfer dma --samples 3
expect 0 '^3489660930$' run usb-quenna cdo --transfer immediate --samples 3
expect 1 "^acqhost: task cdi has no transfer 'interrupt'; its transfers are: dma, immediate$" \
  run usb cdi --transfer interrupt
expect 1 "^acqhost: board usb-pyrrin has no task 'cdo'; its tasks are: ai, ao, dio, change, freqout$" \
  run usb-pyrrin cdo
# An image downloaded to a USB board, compared with what its programmer received, then the board verified.
image="$(mktemp)"
trap 'rm -f "$image"' EXIT
head -c 1300 /dev/zero | tr '\0' '\132' >"$image"
expect 0 '^downloaded 1300 bytes to the fpga$' firmware usb-pyrrin fpga "$image"
expect 0 '^fpga configured: yes$' firmware usb-pyrrin fpga "$image"
expect 0 '^the board holds the image$' firmware usb-quenna timing "$image"
expect 0 '^verified: the board answers$' firmware usb flash "$image"
expect 1 '^acqhost: board usb takes no fpga image$' firmware usb fpga "$image"
expect 1 '^acqhost: board pci takes no flash image$' firmware pci flash "$image"
expect 1 "^acqhost: no image kind 'rom'; the kinds are: fpga, timing, flash$" firmware usb rom "$image"
expect 1 "^acqhost: cannot read the image '/nonexistent/image'$" firmware usb flash /nonexistent/image
exit $((failures != 0))

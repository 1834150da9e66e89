// The tests' board and its module.
#include "tests/intel/core/testfamily.h"

#include <algorithm>
#include <numeric>

namespace inteltest {

Script script;

Board::Board(const sim::AdapterConfig& config, sim::HostMemory& memory) : Adapter(config, memory) {
  if (config.device != 0xBAD) {  // which the firmware gave no memory
    AddBar(0, BarKind::kMemory64, kWindowSize);
    AddBar(3, BarKind::kMemory32, kFlashSize);
  }
  AddBar(2, BarKind::kIo, 0x100);
  AddMsi();
  AddMsiX(4, 0);
  registers[kFlashPins] = kChipSelect;
}

u32 Board::ReadBar(int bar, u32 offset, int) {
  if (bar == 3) return parallel_flash.Read(offset);
  if (offset == kCauseRead) return std::exchange(causes_, 0);
  if (offset == kFlashPins)
    return (registers[offset] & ~kDataOut) | (!serial_flash || serial_flash->data_out() ? kDataOut : 0);
  return registers[offset] | bits_stuck_at_one[offset];
}

void Board::WriteBar(int bar, u32 offset, int, u32 value) {
  if (bar == 3) return parallel_flash.Write(offset, static_cast<u8>(value));
  registers[offset] = value;
  if (offset == kFlashPins && serial_flash)
    serial_flash->Drive(value & kChipSelect, value & kClock, value & kDataIn);
  if (offset == kMaskSet) mask_ |= value;
  if (offset == kMaskClear) mask_ &= ~value;
  if (offset == kCauseSet) causes_ |= value;
  if (offset == kCauseSet && (value & mask_) && !Has(sim::Fault::kNoInterrupt)) SendMsi();
}

namespace {

constexpr u16 kVendor = 0x1234;

std::unique_ptr<sim::Adapter> MakeBoard(const sim::AdapterConfig& config, sim::HostMemory& memory) {
  return config.vendor == kVendor ? std::make_unique<Board>(config, memory) : nullptr;
}

bool IsBoard(const NAL_DEVICE_LOCATION* location) {
  PCI_DEVICE header;
  return NalReadPciHeader(location, &header) && header.VendorId == kVendor;
}

void FillHardwareSlots(NAL_ADAPTER_DISPATCH_TABLE& slots) {
  slots.ReleaseAdapter = [](NAL_ADAPTER_HANDLE adapter) {
    NalUnmapAddress(adapter->FlashInfo.FlashMappedAddress, adapter->FlashInfo.FlashBarAddress,
                    Board::kFlashSize);
    return NalUnmapAddress(adapter->RegisterSet, adapter->RegisterSetPhysical, Board::kWindowSize);
  };
  slots.ResetAdapter = [](NAL_ADAPTER_HANDLE) { return NAL_SUCCESS; };
  slots.ReadMacRegister32 = [](NAL_ADAPTER_HANDLE adapter, u32 offset, u32* value) {
    if (offset >= Board::kWindowSize) return InvalidMacRegister();
    *value = NalReadRegister32(adapter->RegisterSet + offset);
    return NAL_SUCCESS;
  };
  slots.WriteMacRegister32 = [](NAL_ADAPTER_HANDLE adapter, u32 offset, u32 value) -> NAL_STATUS {
    return offset < Board::kWindowSize ? NalWriteRegister32(adapter->RegisterSet + offset, value)
                                       : InvalidMacRegister();
  };
  slots.GetRegisterSetAddress = _NalGenericGetRegisterSetAddress;
  slots.ReadFlash8 = NalMemReadFlash8;
  slots.WriteFlash8 = NalMemWriteFlash8;
  slots.GetMsiCapabilities = _NalGenericGetMsiCapabilities;
  slots.GetMsiXCapabilities = _NalGenericGetMsiXCapabilities;
  slots.GetAdapterMsiXInterruptMask = [](NAL_ADAPTER_HANDLE) { return 0b1011u; };
}

void FillScriptedMemorySlots(NAL_ADAPTER_DISPATCH_TABLE& slots) {
  slots.ReadEeprom16 = [](NAL_ADAPTER_HANDLE, u32 index, u16* value) {
    if (script.eeprom_read_fails(index)) return HardwareFailure();
    *value = script.eeprom[index % script.eeprom.size()];
    return NAL_SUCCESS;
  };
  slots.WriteEeprom16 = [](NAL_ADAPTER_HANDLE, u32 index, u16 value) {
    if (script.eeprom_writable) script.eeprom[index % script.eeprom.size()] = value;
    return NAL_SUCCESS;
  };
  slots.CalculateEepromChecksum = [](NAL_ADAPTER_HANDLE, u16* checksum) {
    *checksum = static_cast<u16>(-std::accumulate(script.eeprom.begin(), script.eeprom.end() - 1, 0));
    return NAL_SUCCESS;
  };
  slots.GetFifoSize = [](NAL_ADAPTER_HANDLE) { return static_cast<u32>(4 * script.fifo.size()); };
  slots.WriteFifo32 = [](NAL_ADAPTER_HANDLE, u32 index, u32 value) {
    script.fifo.at(index) = value;
    return NAL_SUCCESS;
  };
  slots.ReadFifo32 = [](NAL_ADAPTER_HANDLE, u32 index, u32* value) {
    *value = script.fifo.at(index);
    return script.after_fifo_read(index, value);
  };
}

void FillScriptedWireSlots(NAL_ADAPTER_DISPATCH_TABLE& slots) {
  slots.ReadAdapterMacAddress = [](NAL_ADAPTER_HANDLE, u8* address) {
    std::iota(address, address + NAL_MAC_ADDRESS_LENGTH, 2);
    return NAL_SUCCESS;
  };
  slots.GetMediaType = [](NAL_ADAPTER_HANDLE) { return NAL_MEDIA_COPPER; };
  slots.GetLinkState = [](NAL_ADAPTER_HANDLE, NAL_LINK_STATE* state) {
    state->LinkEstablished = script.link;
    return NAL_SUCCESS;
  };
  slots.TransmitDataOnQueue = [](NAL_ADAPTER_HANDLE, u32, const u8* data, u32 length, u32*) {
    for (Frame& frame : script.wire(script.frames_sent++, Frame(data, data + length)))
      script.waiting.push_back(std::move(frame));
    return NAL_SUCCESS;
  };
  slots.TransmitDataOnQueueAndConfirm = [](NAL_ADAPTER_HANDLE adapter, u32 queue, const u8* data, u32 length,
                                           u32, u32* flags) {
    return NalTransmitDataOnQueue(adapter, queue, data, length, flags);
  };
  slots.GetReceiveResourceCountOnQueue = [](NAL_ADAPTER_HANDLE, u32, u32* count) {
    *count = static_cast<u32>(script.waiting.size());
    return NAL_SUCCESS;
  };
  slots.ReceiveDataOnQueue = [](NAL_ADAPTER_HANDLE, u32, u8* buffer, u32* length, u32* flags) {
    *length = static_cast<u32>(script.waiting.front().size());
    *flags = script.receive_flags;
    std::memcpy(buffer, script.waiting.front().data(), *length);
    script.waiting.pop_front();
    return NAL_SUCCESS;
  };
}

NAL_STATUS OpenBoardAdapter(NAL_DEVICE* device, NAL_ADAPTER_HANDLE* handle, u32,
                            NAL_DEVICE_LOCATION location) {
  NAL_ADAPTER_HANDLE adapter = *handle;
  FillHardwareSlots(adapter->Dispatch);
  FillScriptedMemorySlots(adapter->Dispatch);
  FillScriptedWireSlots(adapter->Dispatch);
  NalSetUpCommandRegister(&location, true);
  adapter->IoBase = static_cast<u16>(NalGetMemoryResource(device, 0, NAL_RESOURCE_IO));

  u32 length = Board::kWindowSize;
  adapter->RegisterSetPhysical = NalGetMemoryResource(device, 0, NAL_RESOURCE_MEMORY);
  NalMmapAddress(&adapter->RegisterSet, adapter->RegisterSetPhysical, &length);
  NAL_FLASH_INFO& flash = adapter->FlashInfo;
  flash = {.FlashSize = Board::kFlashSize,
           .FlashBarAddress = NalGetMemoryResource(device, 1, NAL_RESOURCE_MEMORY),
           .SerialControlRegister = Board::kFlashPins,
           .SerialClockMask = Board::kClock,
           .SerialChipSelectMask = Board::kChipSelect,
           .SerialDataRegister = Board::kFlashPins,
           .SerialDataInMask = Board::kDataIn,
           .SerialDataOutMask = Board::kDataOut,
           .SerialDataOutShift = 3};
  NalMmapAddress(&flash.FlashMappedAddress, flash.FlashBarAddress, &flash.FlashSize);
  return script.open_status;
}

// The board is its own virtual function.
NAL_STATUS DescribeVirtualFunction(NAL_DEVICE* device, NAL_DEVICE_LOCATION location) {
  location.IsVirtual = 0;
  return NalGetDeviceInformation(device, location);
}

NAL_STATUS FillTests(const NAL_DEVICE_LOCATION*, _ADAPTER_LIST* node) {
  CUDL_FUNC_POINTERS& slots = node->FunctionPointers;
  slots.CudlFuncTestFifo = _CudlGenericTestFifo;
  slots.CudlFuncTestEeprom = [](_ADAPTER_LIST* self) { return _CudlGenericTestEeprom(self, 63); };
  slots.CudlFuncTestAdapterInterrupt = [](_ADAPTER_LIST* self) {
    CudlSetExtendedInterruptCapabilities(self);
    return _CudlGenericTestMsiInterrupts(self, Board::kCauseRead, Board::kCauseSet, Board::kMaskClear,
                                         Board::kMaskSet, 0x80000005);
  };
  slots.CudlFuncTestPhyLoopback = _CudlGenericTestLoopbackIn<NAL_LOOPBACK_MODE_PHY>;
  slots.CudlFuncLoopback = [](_ADAPTER_LIST* self, CUDL_TXRX_PARAMETERS* params, NAL_LINK_SETTINGS*,
                              u16 length, const u8* data, u32* cancel) {
    return _CudlGenericTestTransmitAndReceiveLockStep(self, params, self->PermanentNetAddress, length, data,
                                                      cancel);
  };
  slots.CudlFuncGetSupportedTests = [](_ADAPTER_LIST*, u32* count, u32* ids) {
    CudlTestList list(count, ids);
    list.Add({CUDL_TEST_FIFO, CUDL_TEST_PHY_LOOPBACK});
    return list.Status();
  };
  return NAL_SUCCESS;
}

constexpr CUDL_FAMILY kFamilies[] = {FillTests};

}  // namespace

TestMachine::TestMachine(std::vector<std::string> adapters)
    : Machine(sim::MachineOptions{.adapters = std::move(adapters), .model = MakeBoard}) {
  script = {};
}

}  // namespace inteltest

// With these defined here, the linker leaves the real lists in their archive.
const std::array<NAL_MODULE_INTERFACE, NAL_MODULE_COUNT> Global_NalModules = {
    {{inteltest::IsBoard, inteltest::OpenBoardAdapter, [] { return inteltest::script.validity_code; },
      inteltest::DescribeVirtualFunction}}};
const std::span<const CUDL_FAMILY> Global_CudlFamilies = inteltest::kFamilies;

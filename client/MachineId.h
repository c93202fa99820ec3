#pragma once

#include <cstdint>
#include <string>

// The 8-byte identifier of this computer sent at login: the adapter sum in bytes 0-3, the disk serial's
// number in bytes 4-6 and "_" in byte 7. Never fails: a source that yields nothing gives zeros.
uint64_t MachineId();

// The hardware addresses of the network adapters (/sys/class/net/*/address), each read as a big-endian
// number: the first adapter always counts, after it only Ethernet ones. 0 when none can be read.
uint64_t AdapterAddressSum(const std::string& netFolder = "/sys/class/net");

// The serial of the first disk that reports one (/sys/block/*/device/serial); empty when none does.
std::string FirstDriveSerial(const std::string& blockFolder = "/sys/block");

// Folds a disk serial to a number below 700000000, with a vendor offset.
uint64_t DriveSerialToNumber(const std::string& serial);

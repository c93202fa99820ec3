#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One disk that answered: only its serial text counts.
struct DriveRecord {
    static constexpr size_t kMaxSerialLength = 255;

    std::string serial;
};

// The 8-byte identifier of this computer sent when entering the world: the adapter sum in bytes 0-3,
// the first disk's serial number in bytes 4-6 and "_" in byte 7. Never fails: a source that yields
// nothing gives zeros.
uint64_t MachineId(const std::string& netFolder = "/sys/class/net", const std::string& blockFolder = "/sys/block");

// The hardware addresses of the physical network adapters in interface-index order, each read as a
// big-endian number: the first adapter always counts, after it only wired Ethernet ones. 0 when none
// can be read.
uint64_t AdapterAddressSum(const std::string& netFolder = "/sys/class/net");

// The first non-removable physical disk in name order, with the serial text as the disk reports it
// (trailing blanks cut). True when the list is not empty.
bool CollectDrives(std::vector<DriveRecord>& drives, const std::string& blockFolder = "/sys/block");

// Folds a disk serial to a number below 700000000, with a vendor offset.
uint64_t DriveSerialToNumber(const std::string& serial);

// The text packed into IDENTIFY words first..last (high byte first), trailing spaces cut but never
// the first character.
std::string IdentifyString(const uint16_t* words, size_t first, size_t last);

// A serial given as hex digits, two bytes per group of four digits in swapped order; zero bytes dropped.
std::string DecodeHexSerial(const std::string& text);

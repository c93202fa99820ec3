/*
 * Derives one 64-bit number from a Linux machine's physical network adapters and a fixed disk,
 * reading small attribute files below the two folders passed in. MachineId takes a serial from
 * CollectDrives, folds it through DriveSerialToNumber, adds up the hardware addresses through
 * AdapterAddressSum and packs both into fixed bit fields. A machine without a usable adapter or
 * drive still gets a number, with zero in that field. DecodeHexSerial and IdentifyString work on
 * their arguments alone, and nothing is kept between calls.
 */
#include "client/MachineId.h"

#include "platform/Folders.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

constexpr uint64_t kMachineIdMark = 0x5F;
constexpr uint64_t kAdapterSumMask = 0xFFFFFFFFull;
// Only 24 bits of the drive number fit between the adapter sum in bits 0 to 31 and the mark in
// bits 56 to 63.
constexpr uint64_t kSerialValueMask = 0xFFFFFFull;
constexpr int32_t kSerialValueShift = 32;
constexpr int32_t kMarkShift = 56;
constexpr size_t kSerialMaxLength = 1023;
constexpr size_t kMaxAddressBytes = 8;
constexpr uint64_t kFoldModulus = 100000000;
// The Linux types of an Ethernet adapter and of the loopback (ARPHRD_ETHER, ARPHRD_LOOPBACK).
constexpr int32_t kEthernetType = 1;
constexpr int32_t kLoopbackType = 772;
// The unit serial number page: a 4-byte header with the length in bytes 2 and 3.
constexpr size_t kVpdHeaderSize = 4;
constexpr size_t kHexGroupSize = 4;

// One physical adapter; index fixes its place in the sum and ethernet decides whether it counts
// after the first.
struct Adapter {
    int64_t index { 0 };
    std::string name;
    std::vector<uint8_t> address;
    bool ethernet { false };
};

std::string ReadFileText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A file that is missing yields an empty line, which callers use as their test for absence.
std::string ReadLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

bool Exists(const std::string& path)
{
    return platform::GetPathType(path) != platform::PathType::Missing;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "aa:bb:cc:dd:ee:ff" to its bytes; false for anything else.
bool ParseHardwareAddress(const std::string& text, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    size_t position = 0;
    while (position + 2 <= text.size()) {
        int high = HexDigit(text[position]);
        int low = HexDigit(text[position + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes.push_back(static_cast<uint8_t>(high * 16 + low));
        position += 2;
        if (position < text.size() && text[position] != ':')
            return false;
        ++position;
    }
    return !bytes.empty();
}

// Physical adapters only (a device behind them), loopback skipped.
bool ReadAdapter(const std::string& folder, const std::string& name, Adapter& adapter)
{
    const std::string base = folder + "/" + name;
    if (!Exists(base + "/device"))
        return false;
    const int32_t type = std::atoi(ReadLine(base + "/type").c_str());
    // Kept as text so that a missing file, which reads as empty, can be told from a number.
    const std::string index = ReadLine(base + "/ifindex");
    if (type == kLoopbackType || index.empty())
        return false;
    if (!ParseHardwareAddress(ReadLine(base + "/address"), adapter.address))
        return false;
    adapter.index = std::atoll(index.c_str());
    adapter.name = name;
    // Wireless adapters can report the Ethernet type as well, so the type alone does not settle
    // it.
    const bool wireless = Exists(base + "/wireless") || Exists(base + "/phy80211");
    adapter.ethernet = type == kEthernetType && !wireless;
    return true;
}

// Reads the last eight bytes at most, highest byte first: 00:00:00:00:01:02 gives 258.
uint64_t AddressValue(const std::vector<uint8_t>& address)
{
    const size_t count = std::min(address.size(), kMaxAddressBytes);
    uint64_t value = 0;
    for (size_t i = address.size() - count; i < address.size(); ++i)
        value = (value << 8) | address[i];
    return value;
}

std::string CutTrailing(std::string text, const char* blanks)
{
    size_t end = text.find_last_not_of(blanks);
    text.resize(end == std::string::npos ? 0 : end + 1);
    return text;
}

// The page's serial past its header; false when the page is missing or too short.
bool ReadVpdSerial(const std::string& path, std::string& serial)
{
    const std::string page = ReadFileText(path);
    if (page.size() < kVpdHeaderSize)
        return false;
    // The length is big-endian, and the casts keep bytes above 127 from being sign-extended. If it
    // claims more than the page holds, substr stops at the end of the page.
    const size_t length = (static_cast<uint8_t>(page[2]) << 8) | static_cast<uint8_t>(page[3]);
    serial = page.substr(kVpdHeaderSize, length);
    return true;
}

bool ReadDiskSerial(const std::string& disk, std::string& serial)
{
    if (!ReadVpdSerial(disk + "/device/vpd_pg80", serial)) {
        if (!Exists(disk + "/device/serial"))
            return false;
        serial = ReadFileText(disk + "/device/serial");
    }
    // The serial ends at the first zero byte. Newlines are cut before spaces, so "AB \n" becomes
    // "AB"; the other order would leave the space. An empty result still counts as read.
    size_t end = serial.find('\0');
    if (end != std::string::npos)
        serial.resize(end);
    serial = CutTrailing(CutTrailing(serial, "\n"), " ");
    if (serial.size() > DriveRecord::kMaxSerialLength)
        serial.resize(DriveRecord::kMaxSerialLength);
    return true;
}

}

uint64_t AdapterAddressSum(const std::string& netFolder)
{
    std::vector<platform::FolderEntry> entries;
    if (!platform::ListFolder(netFolder, entries))
        return 0;
    std::vector<Adapter> adapters;
    for (const platform::FolderEntry& entry : entries) {
        Adapter adapter;
        if (ReadAdapter(netFolder, entry.name, adapter))
            adapters.push_back(std::move(adapter));
    }
    // The order matters because the first non-zero address counts whatever its adapter type, so
    // sorting by interface index makes the sum independent of the folder listing's order when the
    // indices differ.
    std::stable_sort(adapters.begin(), adapters.end(),
        [](const Adapter& a, const Adapter& b) { return a.index < b.index; });
    uint64_t sum = 0;
    for (const Adapter& adapter : adapters) {
        // With a wireless adapter of value 5 ahead of an Ethernet one of value 7 the sum is 12;
        // with the Ethernet one first, the wireless one is left out and the sum is 7.
        if (sum == 0 || adapter.ethernet)
            sum += AddressValue(adapter.address);
    }
    return sum;
}

bool CollectDrives(std::vector<DriveRecord>& drives, const std::string& blockFolder)
{
    drives.clear();
    std::vector<platform::FolderEntry> entries;
    if (!platform::ListFolder(blockFolder, entries))
        return false;
    for (const platform::FolderEntry& entry : entries) {
        const std::string disk = blockFolder + "/" + entry.name;
        if (!Exists(disk + "/device") || ReadLine(disk + "/removable") == "1")
            continue;
        DriveRecord record;
        if (ReadDiskSerial(disk, record.serial))
            drives.push_back(record);
        // The first fixed disk ends the search even if its serial could not be read, so the list
        // holds one record at most.
        break;
    }
    return !drives.empty();
}

// Folds a serial into eight decimal digits with a family digit in front. "A1-2" runs 10, 101, 1012
// and, matching no family, ends as 600001012. An empty serial gives 600000000, which differs from
// the 0 that MachineId uses for no drive.
uint64_t DriveSerialToNumber(const std::string& serial)
{
    const std::string text = serial.substr(0, std::min(serial.size(), kSerialMaxLength));
    uint64_t value = 0;
    const unsigned char first = text.empty() ? 0 : static_cast<unsigned char>(text[0]);
    if (first >= 1 && first <= 127) {
        // A serial starting with "WD-W" loses its first five characters, so "WD-WX12" folds just
        // "12".
        const size_t start = text.rfind("WD-W", 0) == 0 ? 5 : 0;
        for (size_t i = start; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '-')
                continue;
            // A zero or any other unlisted character still shifts the value by one decimal place.
            // Long serials wrap around in 64 bits, which is well defined for unsigned values.
            value *= 10;
            if (c >= '1' && c <= '9')
                value += static_cast<uint64_t>(c - '0');
            else if (c >= 'A' && c <= 'Z')
                value += static_cast<uint64_t>(c - 'A' + 10);
            else if (c >= 'a' && c <= 'z')
                value += static_cast<uint64_t>(c - 'a' + 10);
        }
    }
    // Leaves a value below 100000000, so the family amount added next cannot mix with the serial's
    // digits. The first family found anywhere in the text wins.
    value %= kFoldModulus;
    if (text.find("IBM-") != std::string::npos)
        value += 300000000;
    else if (text.find("MAXTOR") != std::string::npos || text.find("Maxtor") != std::string::npos)
        value += 400000000;
    else if (text.find("WDC ") != std::string::npos)
        value += 500000000;
    else
        value += 600000000;
    return value;
}

// Takes the words first to last inclusive, high byte before low, so 0x4142 gives "AB". Trailing
// spaces go, but text of nothing but spaces keeps one.
std::string IdentifyString(const uint16_t* words, size_t first, size_t last)
{
    std::string text;
    for (size_t i = first; i <= last; ++i) {
        text.push_back(static_cast<char>(words[i] >> 8));
        text.push_back(static_cast<char>(words[i] & 0xFF));
    }
    size_t end = text.find_last_not_of(' ');
    text.resize(end == std::string::npos ? std::min<size_t>(text.size(), 1) : end + 1);
    return text;
}

// Each group of four hex digits gives two bytes, the second pair first: "3132" decodes to "21".
// Missing or invalid digits count as 0, and zero bytes are dropped.
std::string DecodeHexSerial(const std::string& text)
{
    auto digit = [&text](size_t position) {
        int value = position < text.size() ? HexDigit(text[position]) : 0;
        return value < 0 ? 0 : value;
    };
    std::string decoded;
    for (size_t group = 0; group < text.size(); group += kHexGroupSize) {
        for (size_t pair : { group + 2, group }) {
            const char byte = static_cast<char>(digit(pair) * 16 + digit(pair + 1));
            if (byte != 0)
                decoded.push_back(byte);
        }
    }
    return decoded;
}

uint64_t MachineId(const std::string& netFolder, const std::string& blockFolder)
{
    std::vector<DriveRecord> drives;
    // Reading drives[0] relies on CollectDrives returning true only for a non-empty list.
    const uint64_t drive = CollectDrives(drives, blockFolder) ? DriveSerialToNumber(drives[0].serial) : 0;
    const uint64_t adapters = AdapterAddressSum(netFolder);
    // An adapter sum of 258 and a drive number of 600000012, whose low 24 bits are 0xC3460C, give
    // 0x5FC3460C00000102. Masking before the shift keeps the drive bits out of the mark.
    return (adapters & kAdapterSumMask) | ((drive & kSerialValueMask) << kSerialValueShift)
        | (kMachineIdMark << kMarkShift);
}

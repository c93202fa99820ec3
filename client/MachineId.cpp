#include "client/MachineId.h"

#include "platform/Folders.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

constexpr uint64_t kMachineIdMark = 0x5F;
constexpr size_t kSerialMaxLength = 1023;
// The Linux type of an Ethernet adapter (ARPHRD_ETHER).
constexpr int kEthernetType = 1;

std::string ReadLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// "aa:bb:cc:dd:ee:ff" to its bytes; false for anything else.
bool ParseHardwareAddress(const std::string& text, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    size_t position = 0;
    while (position + 2 <= text.size()) {
        auto digit = [](char c) -> int {
            if (c >= '0' && c <= '9')
                return c - '0';
            if (c >= 'a' && c <= 'f')
                return c - 'a' + 10;
            if (c >= 'A' && c <= 'F')
                return c - 'A' + 10;
            return -1;
        };
        int high = digit(text[position]);
        int low = digit(text[position + 1]);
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

std::string Trim(const std::string& text)
{
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return "";
    size_t last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

}

uint64_t AdapterAddressSum(const std::string& netFolder)
{
    std::vector<platform::FolderEntry> entries;
    if (!platform::ListFolder(netFolder, entries))
        return 0;
    uint64_t sum = 0;
    for (const platform::FolderEntry& entry : entries) {
        std::vector<uint8_t> address;
        if (!ParseHardwareAddress(ReadLine(netFolder + "/" + entry.name + "/address"), address))
            continue;
        size_t count = std::min<size_t>(address.size(), 8);
        uint64_t value = 0;
        for (size_t i = address.size() - count; i < address.size(); ++i)
            value = (value << 8) | address[i];
        bool ethernet = std::atoi(ReadLine(netFolder + "/" + entry.name + "/type").c_str()) == kEthernetType;
        if (sum == 0 || ethernet)
            sum += value;
    }
    return sum;
}

std::string FirstDriveSerial(const std::string& blockFolder)
{
    std::vector<platform::FolderEntry> entries;
    if (!platform::ListFolder(blockFolder, entries))
        return "";
    for (const platform::FolderEntry& entry : entries) {
        std::string serial = Trim(ReadLine(blockFolder + "/" + entry.name + "/device/serial"));
        if (!serial.empty())
            return serial;
    }
    return "";
}

uint64_t DriveSerialToNumber(const std::string& serial)
{
    std::string text = serial.substr(0, std::min(serial.size(), kSerialMaxLength));
    uint64_t value = 0;
    unsigned char first = text.empty() ? 0 : static_cast<unsigned char>(text[0]);
    if (first >= 1 && first <= 127) {
        size_t start = text.rfind("WD-W", 0) == 0 ? 5 : 0;
        for (size_t i = start; i < text.size(); ++i) {
            char c = text[i];
            if (c == '-')
                continue;
            value *= 10;
            if (c >= '1' && c <= '9')
                value += static_cast<uint64_t>(c - '0');
            else if (c >= 'A' && c <= 'Z')
                value += static_cast<uint64_t>(c - 'A' + 10);
            else if (c >= 'a' && c <= 'z')
                value += static_cast<uint64_t>(c - 'a' + 10);
        }
    }
    value %= 100000000;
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

uint64_t MachineId()
{
    std::string serial = FirstDriveSerial();
    uint64_t drive = serial.empty() ? 0 : DriveSerialToNumber(serial);
    uint64_t adapters = AdapterAddressSum();
    return (adapters & 0xFFFFFFFFull) | ((drive & 0xFFFFFFull) << 32) | (kMachineIdMark << 56);
}

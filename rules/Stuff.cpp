#include "rules/Stuff.h"

#include "core/log/LogLine.h"
#include "core/util/file/StreamOperators.h"
#include "rules/PrototypeRepository.h"

namespace {

constexpr int16_t kTenfold = 10;

}

int16_t Stuff::SetPrototype(uint16_t prototypeId)
{
    protoId = prototypeId;
    m_prototype = PrototypeRepository::Instance()->FindStuff(prototypeId);
    if (!m_prototype) {
        LogLine(LogLevelWarning) << "Stuff::SetPrototype failed. Unknown id: " << static_cast<uint32_t>(prototypeId);
        return 0;
    }
    count = static_cast<int16_t>(m_prototype->count);
    durability = GetMaxDurability();
    return durability;
}

bool Stuff::Read(BaseFile& stream)
{
    uint16_t prototypeId = 0;
    stream >> id >> prototypeId;
    if (stream.HasOverrun())
        return false;
    SetPrototype(prototypeId);
    if (!m_prototype)
        return false;
    stream >> count >> durability;
    if (stream.HasOverrun())
        return false;
    const int32_t kind = m_prototype->GetKind();
    if (kind == StuffProto::kKindWeapon) {
        for (uint16_t& upgrade : upgrades)
            stream >> upgrade;
    }
    if (kind == StuffProto::kKindWeapon || kind == StuffProto::kKindArmor) {
        for (uint8_t& modification : modifications.ids)
            stream >> modification;
    }
    if (kind == StuffProto::kKindSpecial)
        stream >> text;
    if (stream.HasOverrun())
        return false;
    Normalize();
    return true;
}

void Stuff::Write(BaseFile& stream) const
{
    stream << id << protoId << count << durability;
    const int32_t kind = m_prototype ? m_prototype->GetKind() : -1;
    if (kind == StuffProto::kKindWeapon) {
        for (uint16_t upgrade : upgrades)
            stream << upgrade;
    }
    if (kind == StuffProto::kKindWeapon || kind == StuffProto::kKindArmor) {
        for (uint8_t modification : modifications.ids)
            stream << modification;
    }
    if (kind == StuffProto::kKindSpecial)
        stream << text;
}

int16_t Stuff::GetMaxDurability() const
{
    if (!m_prototype || modifications.Has(kModificationNoWear))
        return 0;
    const auto attrition = static_cast<int16_t>(m_prototype->attrition);
    if (attrition > 0 && modifications.Has(kModificationTenfoldDurability))
        return static_cast<int16_t>(attrition * kTenfold);
    return attrition;
}

void Stuff::Normalize()
{
    if (!m_prototype)
        return;
    const auto stackSize = static_cast<int16_t>(m_prototype->count);
    if (stackSize > 1) {
        if (count < 1)
            count = 1;
        else if (count > stackSize)
            count = stackSize;
    } else {
        count = stackSize;
    }
    int16_t maximum = GetMaxDurability();
    if (maximum <= 0)
        maximum = static_cast<int16_t>(m_prototype->attrition);
    if (durability > maximum || durability <= 0)
        durability = maximum;
}

#include "container/uInstallerSettings.h"
#include "base/CodePage.h"
#include "base/Endian.h"
#include "container/uIconFile.h"
#include "container/uInstallerContract.h"
#include <cstring>

namespace {

std::string TextOf(const TItemType& item) {
    return std::string(reinterpret_cast<const char*>(item.Data.Data()), item.Data.Size());
}

void TakeFlag(const TItemType& item, bool& flag) {
    if (item.Data.Size() >= 1) flag = item.Data.Data()[0] != 0;
}

bool IsUsableIcon(const std::string& file) {
    try {
        CheckIconFile(reinterpret_cast<const uint8_t*>(file.data()), file.size());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

// The block's code page, when it names one that is a number.
unsigned BlockCodePage(const TItemTypes& items, unsigned systemCodePage) {
    unsigned codePage = systemCodePage;
    for (const TItemType& item : items) {
        if (item.Name != ItemName::CodePage) continue;
        const std::string text = TextOf(item);
        unsigned value = 0;
        bool digits = !text.empty() && text.size() <= 5;
        for (char c : text) {
            digits = digits && c >= '0' && c <= '9';
            value = value * 10 + static_cast<unsigned>(c - '0');
        }
        if (digits && value > 0) codePage = value;
    }
    return codePage;
}

namespace {

// The items that are plain texts or flags, by name: one table, not a comparison and an
// assignment each.
enum TTextForm { tfBytes, tfDecoded, tfNonEmpty };
struct TTextItem {
    const char* Name;
    std::string TInstallerSettings::*Field;
    TTextForm Form;
};
const TTextItem TextItems[] = {
    {ItemName::Guid, &TInstallerSettings::Guid, tfBytes},
    {ItemName::Digest, &TInstallerSettings::Digest, tfBytes},
    {ItemName::FlashVersion, &TInstallerSettings::FlashVersion, tfBytes},
    {ItemName::MessageEn, &TInstallerSettings::MessageEn, tfDecoded},
    {ItemName::LeftImage, &TInstallerSettings::LeftImage, tfNonEmpty},
    {ItemName::TopImage, &TInstallerSettings::TopImage, tfNonEmpty},
    {ItemName::InstallPath, &TInstallerSettings::InstallPath, tfDecoded},
    {ItemName::Eula, &TInstallerSettings::Eula, tfDecoded},
    {ItemName::Publisher, &TInstallerSettings::Publisher, tfDecoded},
    {ItemName::Version, &TInstallerSettings::Version, tfDecoded},
    {ItemName::Url, &TInstallerSettings::Url, tfDecoded},
};
struct TFlagItem {
    const char* Name;
    bool TInstallerSettings::*Field;
};
const TFlagItem FlagItems[] = {
    {ItemName::Silent, &TInstallerSettings::Silent},
    {ItemName::TopImageVisible, &TInstallerSettings::TopImageVisible},
    {ItemName::ForceSet, &TInstallerSettings::ForceSet},
    {ItemName::VerCheck, &TInstallerSettings::VerCheck},
};

bool TakeTableItem(const TItemType& item, TInstallerSettings& s) {
    for (const TTextItem& t : TextItems) {
        if (item.Name != t.Name) continue;
        if (t.Form != tfNonEmpty || !item.Data.Empty())
            s.*t.Field = t.Form == tfDecoded ? DecodeCodePage(TextOf(item), s.CodePage) : TextOf(item);
        return true;
    }
    for (const TFlagItem& f : FlagItems) {
        if (item.Name != f.Name) continue;
        TakeFlag(item, s.*f.Field);
        return true;
    }
    return false;
}

}  // namespace

TInstallerSettings ReadInstallerSettings(const TItemTypes& items, unsigned systemCodePage) {
    TInstallerSettings s;
    s.CodePage = BlockCodePage(items, systemCodePage);
    for (const TItemType& item : items) {
        const std::string& n = item.Name;
        if (TakeTableItem(item, s)) continue;
        if (n == ItemName::DigestLength) {
            if (item.Data.Size() >= 4) s.DigestLength = GetLE32(item.Data.Data());
        } else if (n == ItemName::ScrName) {
            s.ScrNameValid = IsValidScrName(TextOf(item), s.CodePage);
            s.ScrName = DecodeCodePage(TextOf(item), s.CodePage);
        } else if (n == ItemName::Title) {
            s.Title = DecodeCodePage(TextOf(item), s.CodePage);
        } else if (n == ItemName::MessageJa) {
            s.MessageJa = DecodeCodePage(TextOf(item), 932);
        } else if (n == ItemName::UninstallerIcon) {
            // One the installer cannot use leaves the uninstaller with the icon it carries.
            if (!item.Data.Empty()) s.UninstallerIcon = IsUsableIcon(TextOf(item)) ? TextOf(item) : std::string();
        } else if (n == ItemName::Readme) {
            s.Readme += TextOf(item);
        } else if (n == ItemName::CheckAdmin) {
            s.CheckAdmin = item.Data.Empty() || item.Data.Data()[0] != 0;
        }
    }
    return s;
}

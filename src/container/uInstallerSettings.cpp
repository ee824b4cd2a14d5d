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

void TakeFile(const TItemType& item, std::string& file) {
    if (!item.Data.Empty()) file = TextOf(item);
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

TInstallerSettings ReadInstallerSettings(const TItemTypes& items, unsigned systemCodePage) {
    TInstallerSettings s;
    s.CodePage = BlockCodePage(items, systemCodePage);
    auto text = [&](const TItemType& item) { return DecodeCodePage(TextOf(item), s.CodePage); };
    for (const TItemType& item : items) {
        const std::string& n = item.Name;
        if (n == ItemName::Guid) s.Guid = TextOf(item);
        else if (n == ItemName::Digest) s.Digest = TextOf(item);
        else if (n == ItemName::DigestLength) { if (item.Data.Size() >= 4) s.DigestLength = GetLE32(item.Data.Data()); }
        else if (n == ItemName::FlashVersion) s.FlashVersion = TextOf(item);
        else if (n == ItemName::ScrName) {
            s.ScrNameValid = IsValidScrName(TextOf(item), s.CodePage);
            s.ScrName = text(item);
        }
        else if (n == ItemName::Silent) TakeFlag(item, s.Silent);
        else if (n == ItemName::Title) s.Title = text(item);
        else if (n == ItemName::MessageJa) s.MessageJa = DecodeCodePage(TextOf(item), 932);
        else if (n == ItemName::MessageEn) s.MessageEn = text(item);
        else if (n == ItemName::LeftImage) TakeFile(item, s.LeftImage);
        else if (n == ItemName::TopImage) TakeFile(item, s.TopImage);
        else if (n == ItemName::TopImageVisible) TakeFlag(item, s.TopImageVisible);
        else if (n == ItemName::UninstallerIcon) {
            // One the installer cannot use leaves the uninstaller with the icon it carries.
            if (!item.Data.Empty()) s.UninstallerIcon = IsUsableIcon(TextOf(item)) ? TextOf(item) : std::string();
        }
        else if (n == ItemName::ForceSet) TakeFlag(item, s.ForceSet);
        else if (n == ItemName::VerCheck) TakeFlag(item, s.VerCheck);
        else if (n == ItemName::InstallPath) s.InstallPath = text(item);
        else if (n == ItemName::Eula) s.Eula = text(item);
        else if (n == ItemName::Readme) s.Readme += TextOf(item);
        else if (n == ItemName::CheckAdmin) { s.CheckAdmin = item.Data.Empty() || item.Data.Data()[0] != 0; }
        else if (n == ItemName::Publisher) s.Publisher = text(item);
        else if (n == ItemName::Version) s.Version = text(item);
        else if (n == ItemName::Url) s.Url = text(item);
    }
    return s;
}

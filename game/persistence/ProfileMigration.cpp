/*
 * Rewrites renamed items in the stored profile. VersionCheck reads each inventory text from
 * UserPrefs, passes it through RenameEntry and writes it back only when the result differs. The
 * selected skin and the worn hat are separate values, so they are tested and changed on their own.
 * RenameEntry splits the text at its commas, edits the pieces and joins them again, so untouched
 * entries keep their spacing and order.
 */
#include "game/persistence/ProfileMigration.h"

#include <algorithm>
#include <vector>

#include "core/util/Log.h"
#include "game/persistence/UserPrefs.h"

using Tolvar::Core::Log;
using Tolvar::Utils::UserPrefs;

namespace {

std::string Trimmed(const std::string& s) {
    const size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// The pieces between the commas, as written (the trailing comma leaves an empty last piece).
std::vector<std::string> Pieces(const std::string& list) {
    std::vector<std::string> pieces;
    size_t begin = 0;
    for (;;) {
        const size_t end = list.find(',', begin);
        pieces.push_back(list.substr(begin, end == std::string::npos ? std::string::npos : end - begin));
        if (end == std::string::npos) return pieces;
        begin = end + 1;
    }
}

} // namespace

namespace ProfileMigration {

std::string RenameEntry(const std::string& list, const std::string& from, const std::string& to) {
    std::vector<std::string> pieces = Pieces(list);
    auto isEntry = [](const std::string& name) { return [&name](const std::string& p) { return Trimmed(p) == name; }; };
    if (std::none_of(pieces.begin(), pieces.end(), isEntry(from))) return list;
    // With the new name already listed, "spiderman,hitman," becomes "hitman,"; without it,
    // "spiderman,ninja," becomes "hitman,ninja,".
    if (std::any_of(pieces.begin(), pieces.end(), isEntry(to))) {
        std::erase_if(pieces, isEntry(from));
    } else {
        for (std::string& p : pieces)
            if (Trimmed(p) == from) p = to;
    }
    // Joining puts a comma before each piece but the first, so an empty last piece restores the
    // trailing comma.
    std::string out;
    for (size_t i = 0; i < pieces.size(); ++i) out += (i ? "," : "") + pieces[i];
    return out;
}

void VersionCheck() {
    const std::string skins = UserPrefs::Get_Inventory_PlayerSkin();
    const std::string migratedSkins = RenameEntry(skins, "spiderman", "hitman");
    if (migratedSkins != skins) {
        UserPrefs::Set_Inventory_PlayerSkin(migratedSkins);
        Log::Info("Profile: the skin spiderman is now hitman");
    }
    // Runs even when the inventory needed no change, since the selection can still hold the old
    // name.
    if (Trimmed(UserPrefs::GetSelectedChar()) == "spiderman") UserPrefs::SetSelectedChar("hitman");

    const std::string hats = UserPrefs::Get_Inventory_PlayerHats();
    const std::string migratedHats = RenameEntry(hats, "Helmet", "FeatherHat");
    if (migratedHats != hats) {
        UserPrefs::Set_Inventory_PlayerHats(migratedHats);
        Log::Info("Profile: the hat Helmet is now FeatherHat");
    }
    if (UserPrefs::GetPlayerHat() == HatType::Helmet) UserPrefs::SetPlayerHat(HatType::FeatherHat);
}

} // namespace ProfileMigration

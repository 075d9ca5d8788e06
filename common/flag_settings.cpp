// SettingsFromFlags of common/flags.h, in an object of its own: the one start of every
// program's scene calls it, and the Windows saver, which takes no flags, would otherwise
// link the whole flag parser, std::string and the standard exceptions with it.
#include "common/flags.h"

SettingsRecord SettingsFromFlags(const SettingFlags& flags) {
  return SettingsRecord{int32_t(flags.MainColour), float(flags.Coverage), float(flags.ChangeRate),
                        int32_t(flags.SpawnPoints)};
}

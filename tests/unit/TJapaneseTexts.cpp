// Linked into every unit test program: the engine's messages are checked in Japanese, the
// tool's own language, unless a test chooses English itself.
#include "TTextCatalog.h"

#include <gtest/gtest.h>

namespace {

class TJapaneseTexts : public testing::Environment
{
public:
    void SetUp() override { TTextCatalog::SetLanguage(TLanguage::Japanese); }
};

const testing::Environment* const GJapaneseTexts =
    testing::AddGlobalTestEnvironment(new TJapaneseTexts);

} // namespace

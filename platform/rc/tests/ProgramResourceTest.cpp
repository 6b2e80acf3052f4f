/*
 * Looks up a string and a dialog linked into the running test program, then checks the error left
 * by a search that fails.
 */
#include "plat/user/resource.h"

#include <gtest/gtest.h>

// The test program carries resources of its own (tests/data/Program.rc):
// a null module handle finds them.
TEST(ProgramResources, NullModuleIsTheExecutable)
{
    char buffer[64];
    EXPECT_EQ(22, LoadStringA(nullptr, 7, buffer, sizeof buffer));
    EXPECT_STREQ("The program's own text", buffer);
    HRSRC dialog = FindResourceA(nullptr, "Program", RT_DIALOG);
    ASSERT_NE(nullptr, dialog);
    // The upper-case name and the program's real handle must reach the very same entry, so names
    // match without regard to case.
    EXPECT_EQ(dialog, FindResourceA(GetModuleHandleA(nullptr), "PROGRAM", RT_DIALOG));
    const void* t = LockResource(LoadResource(nullptr, dialog));
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(0xFFFF, static_cast<const uint16_t*>(t)[1]);
    SetLastError(0);
    EXPECT_EQ(nullptr, FindResourceA(nullptr, MAKEINTRESOURCEA(1), RT_BITMAP));
    EXPECT_EQ(static_cast<DWORD>(ERROR_RESOURCE_TYPE_NOT_FOUND), GetLastError());
}

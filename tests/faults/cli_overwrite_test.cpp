// SPDX-FileCopyrightText: 2026 Gli sviluppatori di Quendo
// SPDX-License-Identifier: GPL-3.0-or-later

// quendo-cli replacing destinations that carry more than bytes: owners, special mode bits,
// access control lists, extended attributes, long names and symbolic links. Each is run with
// the unnamed temporary and with the named one of file systems that have no unnamed files.
#include "cli_call.h"
#include "fault_env.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace quendo::faults;

namespace {

const std::string kSource = "alfa\nbeta\n";
// Each "\n" of the source becomes "\r\n" and one more "\r\n" closes the output, so the two lines
// of kSource end in "beta\r\n\r\n".
const std::string kResult = "alfa\r\nbeta\r\n\r\n";
// Differs from kResult, so reading a destination back tells whether it was replaced or left as it
// was.
const std::string kEarlier = "earlier\r\n";

enum class Temporary { Unnamed, Named };

const char *nameOf(Temporary temporary)
{
    return temporary == Temporary::Unnamed ? "Unnamed" : "Named";
}

// GoogleTest finds this by argument-dependent lookup, so a failing test shows "Unnamed" or "Named"
// as its parameter and not a raw value.
void PrintTo(Temporary temporary, std::ostream *os)
{
    *os << nameOf(temporary);
}

// The suffix of each generated test name. GoogleTest accepts only letters, digits and underscores
// there, and no two parameters may give the same one.
std::string temporaryName(const ::testing::TestParamInfo<Temporary> &info)
{
    return nameOf(info.param);
}

class CliOverwrite : public ::testing::TestWithParam<Temporary>
{
protected:
    // Runs the program in cwd with the temporary chosen by the test's parameter. A prefix is a
    // command that starts the program in its turn, such as setpriv, so it has to come before it in
    // argv.
    ChildResult run(const std::vector<std::string> &args, const std::string &cwd,
        const std::vector<std::string> &prefix = {}, rlim_t openFiles = RLIM_INFINITY) const
    {
        ChildCall call = cliCall(args, cwd);
        call.openFilesLimit = openFiles;
        call.argv.insert(call.argv.begin(), prefix.begin(), prefix.end());
        call.withoutUnnamedFiles = GetParam() == Temporary::Named;
        call.timeout = std::chrono::seconds(10);
        return runChild(call);
    }
};

// What a shell command prints, for the tools that show access control lists.
std::string output(const std::string &command)
{
    ChildCall call;
    call.argv = { "/bin/sh", "-c", command };
    const ChildResult r = runChild(call);
    // Does not stop the caller: a command that fails marks the test as failed, and whatever it
    // printed is still returned.
    EXPECT_EQ(r.status, 0) << command << ": " << r.err;
    return r.out;
}

// What must survive a replacement besides the bytes. The defaulted comparison covers every field,
// so a new field is checked as soon as metadataOf fills it.
struct Metadata
{
    uid_t uid;
    gid_t gid;
    mode_t mode;
    std::string acl;
    std::string attribute;
    bool operator==(const Metadata &) const = default;
};

std::ostream &operator<<(std::ostream &os, const Metadata &m)
{
    // std::oct stays set on the stream, hence the std::dec right after the mode.
    return os << m.uid << ':' << m.gid << " mode " << std::oct << m.mode << std::dec << " acl ["
              << m.acl << "] user.origine [" << m.attribute << ']';
}

// A missing user.origine gives an empty string, and so does a value over 64 bytes, since getxattr
// then fails. The path goes to the shell in single quotes, so it must not contain one.
Metadata metadataOf(const std::string &path)
{
    struct stat st
    {
    };
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    char value[64];
    const ssize_t n = ::getxattr(path.c_str(), "user.origine", value, sizeof value);
    // The mask 07777 drops the file type and keeps the permissions with the set-user-id,
    // set-group-id and sticky bits. getfacl prints numeric ids and no header, so the text does not
    // depend on the file's name.
    return { st.st_uid, st.st_gid, st.st_mode & 07777, output("getfacl -cn '" + path + "'"),
        n < 0 ? std::string() : std::string(value, std::size_t(n)) };
}

TEST_P(CliOverwrite, KeepsOwnerModeBitsAccessControlListAndAttributes)
{
    TempDir dir;
    dir.write("a.txt", kSource);
    struct Case
    {
        const char *what;
        mode_t mode;
        std::string setup; // run on the destination, a.txt's result
    };
    // In the "list" case setfacl sets the mask to rw-, the union of the group entries, so the mode
    // still reads 0660 while the owning group has no access. Copying the mode bits without the
    // list would let that group in.
    const Case cases[] = {
        // The owning group kept out by the list, a named user let in.
        { "list", 0660, "setfacl -m g::---,u:65534:rw-" },
        { "attribute", 0640, "setfattr -n user.origine -v prova" },
        { "set-user-id", 04755, "" },
        { "set-group-id", 02750, "" },
        { "both", 06711, "setfacl -m u:65534:r-x" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string destination = dir.write("a_New.txt", kEarlier);
        // The order matters: chown can clear the set-user-id and set-group-id bits, so chmod
        // follows it, and chmod rewrites the mask of an access control list, so the setup comes
        // last. Giving the file to 65534 needs root.
        ASSERT_EQ(::chown(destination.c_str(), 65534, 100), 0);
        ASSERT_EQ(::chmod(destination.c_str(), c.mode), 0);
        if (!c.setup.empty())
            output(c.setup + " '" + destination + "'");
        const Metadata before = metadataOf(destination);
        const ChildResult r = run({ "unix", "a.txt" }, dir.path());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(readFile(destination), kResult);
        EXPECT_EQ(metadataOf(destination), before);
        EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string> { "a.txt", "a_New.txt" }));
        // The next case then starts from a new file, without this one's list or attribute.
        std::filesystem::remove(destination);
    }
}

// The run has user and group 65534 and belongs to group 100 only as a supplementary group. It can
// replace the file because the folder is writable by group 100, but a file it creates there would
// normally get group 65534, so group 100 has to be put back.
TEST_P(CliOverwrite, AGroupSharedFileKeepsItsGroupWhenAnotherMemberReplacesIt)
{
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    std::string why;
    if (!unprivilegedPrefix({ dir.path(), cliFolder() }, why))
        GTEST_SKIP() << why;
    const std::string shared = dir.path("comune");
    std::filesystem::create_directory(shared);
    ASSERT_EQ(::chown(shared.c_str(), 0, 100), 0);
    ::chmod(shared.c_str(), 0775);
    dir.write("comune/a.txt", kSource);
    const std::string destination = dir.write("comune/a_New.txt", kEarlier);
    ASSERT_EQ(::chown(destination.c_str(), 0, 100), 0);
    ::chmod(destination.c_str(), 0664);

    // Not root, not the owner, a member of the file's group but not in it by default.
    const ChildResult r = run({ "unix", "a.txt" }, shared,
        { "/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--groups=100" });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(destination), kResult);
    const Metadata after = metadataOf(destination);
    EXPECT_EQ(after.gid, 100u) << "the group that shares the file";
    EXPECT_EQ(after.uid, 65534u) << "only root can give a file to someone else";
    EXPECT_EQ(after.mode, 0664u);
}

TEST_P(CliOverwrite, ADestinationWithTheLongestNamesIsReplaced)
{
    TempDir dir;
    dir.write("a.txt", kSource);
    // 255 bytes is the usual limit for one name. A temporary named after its destination, as
    // ".name.quendo-" and a suffix, adds at least 9 characters: 200 leaves room, while 250 already
    // comes to 259.
    for (std::size_t length : { 200, 241, 250, 255 }) {
        SCOPED_TRACE(length);
        const std::string name(length, 'n');
        dir.write(name, kEarlier);
        const ChildResult r = run({ "unix", "a.txt", "-o", name }, dir.path());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(readFile(dir.path(name)), kResult);
        EXPECT_EQ(entriesOf(dir.path()), (std::vector<std::string> { "a.txt", name }));
        std::filesystem::remove(dir.path(name));
    }
}

// Makes folder/names[0]/names[1]/... one level at a time, since the whole can be longer than
// any path the kernel takes at once.
void makeDeepFolders(const std::string &folder, const std::vector<std::string> &names)
{
    int fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY);
    for (const std::string &name : names) {
        ASSERT_EQ(::mkdirat(fd, name.c_str(), 0755), 0);
        // The next level is opened relative to the current one, which can be closed only
        // afterwards. Each call thus passes a single short name.
        const int next = ::openat(fd, name.c_str(), O_PATH | O_DIRECTORY);
        ::close(fd);
        fd = next;
    }
    ::close(fd);
}

TEST_P(CliOverwrite, SymbolicLinksAreWrittenThroughAndLoopsRefused)
{
    TempDir dir;
    dir.write("a.txt", kSource);

    // A link to a file not there yet: the file is made, the link stays, as with ">".
    std::filesystem::create_symlink("sotto/nuovo.txt", dir.path("pendente.txt"));
    std::filesystem::create_directory(dir.path("sotto"));
    ChildResult r = run({ "unix", "a.txt", "-o", "pendente.txt" }, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path("pendente.txt")));
    EXPECT_EQ(readFile(dir.path("sotto/nuovo.txt")), kResult);

    // Two links, each far down a tree, whose path together is longer than any the kernel
    // takes at once.
    const std::string level(200, 'd');
    // Twelve names of 200 characters, each with its slash, make 2412 bytes. One such chain fits
    // the kernel's limit of 4096 for a path, while two in a row, 4824, do not.
    const std::vector<std::string> upper(12, level);
    std::string down;
    for (const std::string &name : upper)
        down += name + "/";
    makeDeepFolders(dir.path(), upper);
    makeDeepFolders(dir.path(down), upper);
    std::filesystem::create_symlink(down + "giu.txt", dir.path("profondo.txt"));
    {
        const int middle = ::open(dir.path(down).c_str(), O_PATH | O_DIRECTORY);
        // The target of a link is resolved from the link's own folder, so giu.txt, at the end of
        // the first chain, leads to fondo.txt at the end of the second. That file is reached
        // through middle, as no single path could name it.
        ASSERT_EQ(::symlinkat((down + "fondo.txt").c_str(), middle, "giu.txt"), 0);
        const int folder = ::openat(middle, down.c_str(), O_PATH | O_DIRECTORY);
        ::close(middle);
        const int fd = ::openat(folder, "fondo.txt", O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, kEarlier.data(), kEarlier.size()), ssize_t(kEarlier.size()));
        ::close(fd);
        ::close(folder);
    }
    r = run({ "unix", "a.txt", "-o", "profondo.txt" }, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::is_symlink(dir.path("profondo.txt")));
    // The kernel follows one link at a time, so this opens the file even though its full path
    // would be too long to pass.
    EXPECT_EQ(readFile(dir.path("profondo.txt")), kResult) << "written through both links";
    // Short enough again for the folder's removal.
    std::filesystem::rename(dir.path(down), dir.path("resto"));

    // Links that never reach a file are refused and stay as they are.
    std::filesystem::create_symlink("giro2", dir.path("giro1"));
    // Two shapes of loop: giro1 and giro2 point at each other, and se-stesso points at itself.
    std::filesystem::create_symlink("giro1", dir.path("giro2"));
    std::filesystem::create_symlink("se-stesso", dir.path("se-stesso"));
    const std::vector<std::string> before = entriesOf(dir.path());
    for (const std::string name : { "giro1", "se-stesso" }) {
        SCOPED_TRACE(name);
        r = run({ "unix", "a.txt", "-o", name }, dir.path());
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, cannotWriteLine(name, "troppi collegamenti simbolici nel percorso"));
        EXPECT_EQ(entriesOf(dir.path()), before);
    }
    // read_symlink throws on anything but a link, so a loop replaced by a plain file would fail
    // here too.
    EXPECT_EQ(std::filesystem::read_symlink(dir.path("giro1")), "giro2");
    EXPECT_EQ(std::filesystem::read_symlink(dir.path("se-stesso")), "se-stesso");
}

TEST_P(CliOverwrite, ManySourcesInOneCallAreEachReplacedAndAFailureStaysWithItsFile)
{
    TempDir dir;
    std::vector<std::string> args = { "unix" };
    std::vector<std::string> expected;
    for (int i = 0; i < 150; ++i) {
        const std::string name = "s" + std::to_string(1000 + i);
        dir.write(name + ".txt", "riga " + std::to_string(i) + "\n");
        // A third of the destinations exist already and the others are new, so one call both
        // replaces and creates.
        if (i % 3 == 0)
            dir.write(name + "_New.txt", kEarlier);
        args.push_back(name + ".txt");
        expected.push_back(name + ".txt");
        expected.push_back(name + "_New.txt");
    }
    // A folder in the place of a destination makes source 70 fail. 70 is not a multiple of 3, so
    // no earlier file has taken that name.
    std::filesystem::create_directory(dir.path("s1070_New.txt"));
    std::sort(expected.begin(), expected.end());

    // Few descriptors: the files are put in place in several groups.
    const ChildResult r = run(args, dir.path(), {}, 100);
    // One failure sets the status of the whole call, although the other 149 destinations are
    // written.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, cannotWriteLine("s1070_New.txt", "è una cartella, non un file"));
    EXPECT_EQ(entriesOf(dir.path()), expected) << "no temporary is left";
    for (int i = 0; i < 150; ++i) {
        if (i == 70)
            continue;
        EXPECT_EQ(readFile(dir.path("s" + std::to_string(1000 + i) + "_New.txt")),
            "riga " + std::to_string(i) + "\r\n\r\n")
            << i;
    }
}

// In both orders a.txt would write over a_New.txt, which is also a source, and is refused, while
// a_New.txt is still converted into a_New_New.txt. The second order spells the folder as "./", so
// the two names match as files but not as text.
TEST_P(CliOverwrite, ADestinationThatIsAnotherSourceOfTheCallIsRefused)
{
    TempDir dir;
    dir.write("a.txt", "nuovo\n");
    dir.write("a_New.txt", kEarlier);
    for (const std::vector<std::string> &sources :
        { std::vector<std::string> { "a.txt", "a_New.txt" }, { "a_New.txt", "./a.txt" } }) {
        SCOPED_TRACE(sources[0]);
        // Clears the result of the first order, so that the second has to make its own. On the
        // first pass there is nothing to remove, which is not an error.
        std::filesystem::remove(dir.path("a_New_New.txt"));
        const ChildResult r = run({ "unix", sources[0], sources[1] }, dir.path());
        EXPECT_EQ(r.status, 2);
        const std::string refused = sources[0] == "a.txt" ? "a_New.txt" : "./a_New.txt";
        EXPECT_EQ(r.err,
            "quendo-cli: Il file di destinazione " + quoted(refused)
                + " è anche uno dei file di origine: indicare un altro file di destinazione con "
                  "-o.\n");
        EXPECT_EQ(readFile(dir.path("a_New.txt")), kEarlier) << "read, never written";
        // The source "earlier\r\n" keeps its "\r", its "\n" becomes "\r\n", and the closing "\r\n"
        // follows.
        EXPECT_EQ(readFile(dir.path("a_New_New.txt")), "earlier\r\r\n\r\n");
    }
}

// Runs each test above twice, under names that end in /Unnamed and /Named.
INSTANTIATE_TEST_SUITE_P(
    Faults, CliOverwrite, ::testing::Values(Temporary::Unnamed, Temporary::Named), temporaryName);

} // namespace

// Host commands through acedCommand/acedCmd/runCommand, ZOOM E and P, registered host commands,
// documents with their locks, transactions, graphics flushes and redraws.
#include <string>
#include <vector>

#include "editor_fixture.h"

namespace {

// Exercises the host's command layer: a call goes in through acedCommand, acedCmd, runCommand or
// the document manager, and the test reads back the status, printed text, system variables,
// command log or counters. Several of these hold state between calls, so the order of calls within
// a test matters. takePrinted and takeQueuedInput hand over what has gathered and empty it, which
// lets a later check compare against the whole text.
class CommandTest : public EditorTest {};

TEST_F(CommandTest, ZoomExtentsAndPrevious) {
    addLine(0, 0, 40, 0);
    addCircle(10, 10, 5);   // extents (0,-0) .. (40,15): 15 high
    setShort("CMDECHO", 0);
    // VIEWSIZE is a height, so the 40-wide extents give 15, and VIEWCTR is their middle: (20,
    // 7.5).
    ASSERT_EQ(acedCommand(RTSTR, "ZOOM", RTSTR, "E", RTNONE), RTNORM);
    EXPECT_DOUBLE_EQ(getReal("VIEWSIZE"), 15.0);
    resbuf ctr{};
    acedGetVar("VIEWCTR", &ctr);
    EXPECT_DOUBLE_EQ(ctr.resval.rpoint[0], 20.0);
    EXPECT_DOUBLE_EQ(ctr.resval.rpoint[1], 7.5);
    // This uses up the one view saved by ZOOM E. The next P therefore finds none, yet still
    // returns RTNORM and leaves the height at 1000.
    ASSERT_EQ(acedCommand(RTSTR, "_.zoom", RTSTR, "_P", 0), RTNORM);
    EXPECT_DOUBLE_EQ(getReal("VIEWSIZE"), 1000.0);
    ASSERT_EQ(acedCommand(RTSTR, "ZOOM", RTSTR, "P", 0), RTNORM);   // nothing left to restore
    EXPECT_NE(cadhost::takePrinted().find("No previous view saved."), std::string::npos);
    EXPECT_DOUBLE_EQ(getReal("VIEWSIZE"), 1000.0);
    EXPECT_EQ(acedCommand(RTSTR, "ZOOM", RTSTR, "Q", 0), RTERROR);
    // Command names are logged in upper case without their prefix, while options stay as given
    // (_P). The refused Q is logged too.
    EXPECT_EQ(cadhost::commandLog(), (std::vector<std::string>{"ZOOM E", "ZOOM _P", "ZOOM P", "ZOOM Q"}));
}

TEST_F(CommandTest, ZoomOfAnEmptyDrawingKeepsTheView) {
    ASSERT_EQ(acedCommand(RTSTR, "ZOOM", RTSTR, "E", RTNONE), RTNORM);
    EXPECT_DOUBLE_EQ(getReal("VIEWSIZE"), 1000.0);
}

TEST_F(CommandTest, OpeningADrawingZoomsToItsExtents) {
    auto* other = new AcDbDatabase(true, false);
    // db must move before addLine so that the line lands in the drawing being opened; its 5 by 20
    // extents then give a height of 20.
    db = other;
    addLine(0, 0, 5, 20);
    cadhost::openDocument(other, "plate.dxf");
    EXPECT_DOUBLE_EQ(getReal("VIEWSIZE"), 20.0);
    cadhost::openDocument(nullptr, "");   // a new empty drawing keeps the default view
    // Opening the empty drawing changed the working database, so db has to follow it.
    db = acdbHostApplicationServices()->workingDatabase();
    EXPECT_DOUBLE_EQ(getReal("VIEWSIZE"), 9.0);
}

TEST_F(CommandTest, UnknownCommandAndEchoes) {
    EXPECT_EQ(acedCommand(RTSTR, "NOSUCHCMD", RTSTR, "x", RTNONE), RTERROR);
    EXPECT_NE(cadhost::takePrinted().find("Unknown command \"NOSUCHCMD\""), std::string::npos);
    EXPECT_EQ(acedCommand(RTSHORT, 3, RTNONE), RTERROR);   // the first item must name a command
    EXPECT_EQ(acedCmd(nullptr), RTERROR);
    ASSERT_EQ(acedCommand(RTSTR, "REDRAW", RTNONE), RTNORM);   // CMDECHO 1 echoes
    EXPECT_EQ(cadhost::takePrinted(), "\nCommand: REDRAW\n");
}

TEST_F(CommandTest, RegisteredHostCommandsGetTheirAnswers) {
    std::vector<std::string> seen;
    // The handler holds a reference to the local vector, and its registration stays until the same
    // name is registered again.
    cadhost::registerHostCommand("KVPROBE", [&](cadhost::CommandInput& in) {
        seen.push_back(in.nextText());
        seen.push_back(in.nextText());
        seen.push_back(in.nextText());   // past the end: empty input
        return RTNORM;
    });
    EXPECT_TRUE(cadhost::isHostCommand("_.kvprobe"));
    const ads_point p = {1, 2.5, 0};
    setShort("CMDECHO", 0);
    cadhost::setAnswers({"from the queue"});
    // The point arrives as the text "1,2.5,0", PAUSE takes its answer from the queue, and the
    // third read finds nothing left.
    ASSERT_EQ(acedCommand(RTSTR, ".KVPROBE", RTPOINT, p, RTSTR, PAUSE, RTNONE), RTNORM);
    EXPECT_EQ(seen, (std::vector<std::string>{"1,2.5,0", "from the queue", ""}));
    // Items the command did not take run as the next command.
    seen.clear();
    resbuf* items = acutBuildList(RTSTR, "KVPROBE", RTREAL, 0.5, RTSTR, "ZOOM", RTSTR, "E", 0);
    // This replaces the first handler and reads one item, 0.5, so ZOOM and E are left over to form
    // a second command.
    cadhost::registerHostCommand("KVPROBE", [&](cadhost::CommandInput& in) {
        seen.push_back(in.nextText());
        return RTNORM;
    });
    ASSERT_EQ(acedCmd(items), RTNORM);
    acutRelRb(items);
    EXPECT_EQ(seen, std::vector<std::string>{"0.5"});
    EXPECT_EQ(cadhost::commandLog().back(), "ZOOM E");
    cadhost::registerHostCommand("KVPROBE", [](cadhost::CommandInput&) { return RTNORM; });   // drops `seen`
}

// Starts at -1 so that a command that never ran can't be mistaken for one that ran unlocked at
// depth 0.
int gCommandLockDepth = -1;
void lockingCommand() {
    gCommandLockDepth = cadhost::lockDepth();
    char buf[32];
    // The capitals mark the shortest accepted answer, so "n" matches No and buf receives the full
    // keyword.
    acedInitGet(0, "Yes No");
    acedGetKword("\nErase? ", buf);
    acutPrintf(" Erase = %s ", buf);
}

TEST_F(CommandTest, ApplicationCommandsReadTheirAnswersThroughPrompts) {
    auto* stack = AcEdCommandStack::cast(acrxSysRegistry()->at(ACRX_COMMAND_DOCK));
    ASSERT_EQ(stack->addCommand("KVTEST", "KVERASE", "KVERASE", 3, lockingCommand), Acad::eOk);
    setShort("CMDECHO", 0);
    resbuf* answers = acutBuildList(RTSTR, "n", 0);
    EXPECT_EQ(cadhost::runCommand("kverase", answers), RTNORM);
    acutRelRb(answers);
    EXPECT_EQ(gCommandLockDepth, 1);   // a modal command runs with the document locked
    EXPECT_EQ(cadhost::lockDepth(), 0);
    // The prompt is followed by the answer as typed, then the command prints the keyword it
    // resolved to.
    EXPECT_EQ(cadhost::takePrinted(), "\nErase? n\n Erase = No ");
    // The command stack outlives this test, so the group is taken out again.
    stack->removeGroup("KVTEST");
}

TEST_F(CommandTest, LocksCountTheirDepth) {
    AcApDocManager* mgr = acDocManagerPtr();
    AcApDocument* doc = mgr->curDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc, mgr->mdiActiveDocument());
    EXPECT_EQ(doc->database(), db);
    // With no lock held, unlocking is refused and the depth does not go below zero.
    EXPECT_EQ(mgr->unlockDocument(doc), Acad::eNotApplicable);
    EXPECT_EQ(mgr->lockDocument(doc, AcAp::kWrite), Acad::eOk);
    EXPECT_EQ(mgr->lockDocument(doc), Acad::eOk);
    EXPECT_EQ(cadhost::lockDepth(), 2);
    EXPECT_EQ(doc->myLockMode(), AcAp::kWrite);
    // Each lock needs its own unlock; kNotLocked is reported after the second one brings the depth
    // from 2 to 0.
    EXPECT_EQ(mgr->unlockDocument(doc), Acad::eOk);
    EXPECT_EQ(mgr->unlockDocument(doc), Acad::eOk);
    EXPECT_EQ(doc->myLockMode(), AcAp::kNotLocked);
    EXPECT_EQ(mgr->lockDocument(nullptr), Acad::eNullObjectPointer);
}

TEST_F(CommandTest, TransactionsFlushesAndRedraws) {
    AcTransactionManager* tm = acDocManagerPtr()->curDocument()->transactionManager();
    ASSERT_EQ(tm, acTransactionManagerPtr());
    EXPECT_EQ(tm->endTransaction(), Acad::eNoDatabase);
    EXPECT_NE(tm->startTransaction(), nullptr);
    EXPECT_NE(tm->startTransaction(), nullptr);
    EXPECT_EQ(tm->numActiveTransactions(), 2);
    // Abort closes the inner transaction and leaves the outer one for endTransaction, taking the
    // count from 2 to 0.
    EXPECT_EQ(tm->abortTransaction(), Acad::eOk);
    EXPECT_EQ(tm->endTransaction(), Acad::eOk);
    EXPECT_EQ(tm->numActiveTransactions(), 0);
    // The counters are running totals, so the checks compare against their values here. Queueing
    // and then flushing adds one flush, and the rejected mode 9 adds no redraw.
    const long flushes = cadhost::flushGraphicsCount(), redraws = cadhost::redrawCount();
    tm->queueForGraphicsFlush();
    tm->flushGraphics();
    EXPECT_EQ(acedRedraw(nullptr, 1), RTNORM);
    EXPECT_EQ(acedRedraw(nullptr, 9), RTERROR);
    EXPECT_EQ(cadhost::flushGraphicsCount(), flushes + 1);
    EXPECT_EQ(cadhost::redrawCount(), redraws + 1);
}

TEST_F(CommandTest, QueuedStringsWaitForTheConsole) {
    AcApDocManager* mgr = acDocManagerPtr();
    // The text is held as given, newline included, and not run; the first take empties the queue.
    EXPECT_EQ(mgr->sendStringToExecute(mgr->curDocument(), "(princ)\n"), Acad::eOk);
    EXPECT_EQ(cadhost::takeQueuedInput(), std::vector<std::string>{"(princ)\n"});
    EXPECT_TRUE(cadhost::takeQueuedInput().empty());
}

}  // namespace

// A worker's calls to the user-interface thread: where they run, what each side sees of the
// other's writes (also checked by the ThreadSanitizer run), their order, and calls whose
// receiver is gone.

#include "dialogs/UiThreadCall.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

class tst_uithreadcall : public QObject {
    Q_OBJECT

private slots:
    void workerWaitsForItsCallOnTheUiThread();
    void callOnTheUiThreadRunsAtOnce();
    void postedCallsRunLaterInOrderWhileTheirReceiverLives();
};

void tst_uithreadcall::workerWaitsForItsCallOnTheUiThread()
{
    QObject receiver;
    // Plain variables on purpose: the hand-off alone orders each side's writes for the other.
    int question = 0;
    int answer = 0;
    int answerSeenByWorker = 0;
    QThread* ranOn = nullptr;
    std::atomic<bool> workerDone = false;

    std::thread worker([&] {
        question = 41;
        RunOnUiThread(&receiver, [&] {
            ranOn = QThread::currentThread();
            answer = question + 1;
        });
        answerSeenByWorker = answer;
        workerDone = true;
    });
    const bool returned = QTest::qWaitFor([&] { return workerDone.load(); });
    worker.join();

    QVERIFY(returned);
    QCOMPARE(ranOn, QCoreApplication::instance()->thread());
    QCOMPARE(answerSeenByWorker, 42);
}

void tst_uithreadcall::callOnTheUiThreadRunsAtOnce()
{
    QObject receiver;
    bool ran = false;
    RunOnUiThread(&receiver, [&] { ran = true; });
    QVERIFY(ran);
}

void tst_uithreadcall::postedCallsRunLaterInOrderWhileTheirReceiverLives()
{
    QObject kept;
    auto dropped = std::make_unique<QObject>();
    std::vector<int> calls;
    std::atomic<bool> posted = false;

    std::thread worker([&] {
        PostToUiThread(&kept, [&] { calls.push_back(1); });
        PostToUiThread(dropped.get(), [&] { calls.push_back(2); });
        PostToUiThread(&kept, [&] { calls.push_back(3); });
        posted = true;
    });
    worker.join();
    QVERIFY(posted);
    QVERIFY(calls.empty());

    dropped.reset();
    QVERIFY(QTest::qWaitFor([&] { return calls.size() == 2; }));
    QCOMPARE(calls, (std::vector<int>{1, 3}));
}

QTEST_MAIN(tst_uithreadcall)
#include "tst_uithreadcall.moc"

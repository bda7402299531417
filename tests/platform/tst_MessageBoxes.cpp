/*
 * Checks the message box service with real Qt boxes and with the scripted service that records
 * boxes and answers from a queue. Show does not return until the box is answered, so a test
 * arranges the answer with AnswerNextBox before the call. The timer callback notes in m_seen what
 * the box shows and clicks the button; the test compares afterwards.
 */
#include "platform/MessageBoxes.h"
#include "platform/ScriptedMessageBoxes.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <thread>

class tst_MessageBoxes : public QObject {
    Q_OBJECT

private:
    // Answers the next modal box with the button given, after checking what it shows.
    void AnswerNextBox(QMessageBox::StandardButton answer)
    {
        // The callback cannot run before an event loop does: that of the modal box itself, or the
        // waiting loop of the test.
        QTimer::singleShot(0, this, [this, answer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            // With no box up yet, the timer is set again and so polls until one appears. The
            // worker thread's box may come after the first tries.
            if (!box) {
                AnswerNextBox(answer);
                return;
            }
            // Copied by value before the click, because the click ends the box and the test reads
            // these only after Show has returned.
            m_seen = {box->windowTitle(), box->text(), box->icon(), box->standardButtons(), box->windowModality()};
            box->button(answer)->click();
        });
    }

    struct Seen {
        QString caption;
        QString text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QMessageBox::StandardButtons buttons;
        Qt::WindowModality modality = Qt::NonModal;
    } m_seen;

private slots:
    void showsQuestionWithCaptionIconAndButtons()
    {
        AnswerNextBox(QMessageBox::No);
        const MsgResult result = MessageBoxes().Show(nullptr, "Do you want to exit ? ", "Dovrel for Adobe PDF",
                                                     MsgIcon::Question, MsgButtons::YesNo);
        QCOMPARE(result, MsgResult::No);
        QCOMPARE(m_seen.caption, QString("Dovrel for Adobe PDF"));
        // The space at the end must survive too.
        QCOMPARE(m_seen.text, QString("Do you want to exit ? "));
        QCOMPARE(m_seen.icon, QMessageBox::Question);
        QCOMPARE(m_seen.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(m_seen.modality, Qt::ApplicationModal);
    }

    void workerThreadBoxIsShownByUserInterfaceThread()
    {
        AnswerNextBox(QMessageBox::Ok);
        // A box with only an Ok button cannot give Cancel, so finding Ok later shows that the
        // answer reached the worker.
        MsgResult result = MsgResult::Cancel;
        bool done = false;
        std::thread worker([&] {
            result =
                MessageBoxes().Show(nullptr, "Cannot open file", "Dovrel_Pdf", MsgIcon::Exclamation, MsgButtons::Ok);
            done = true;
        });
        // Waiting here keeps this thread's event loop running, which the box needs. Joining at
        // once would block the thread that has to show the box, and neither would go on.
        QTRY_VERIFY_WITH_TIMEOUT(done, 20000);
        worker.join();
        QCOMPARE(result, MsgResult::Ok);
        QCOMPARE(m_seen.icon, QMessageBox::Warning);
        QCOMPARE(m_seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }

    void scriptedBoxesRecordAndAnswerFromQueue()
    {
        ScriptedMessageBoxes boxes;
        // One answer for four boxes: the first takes Yes, and the other three find the queue
        // empty.
        boxes.QueueAnswer(MsgResult::Yes);
        QWidget owner;
        QCOMPARE(MessageBoxes().Show(&owner, "one", "cap", MsgIcon::Question, MsgButtons::YesNo), MsgResult::Yes);
        // Queue empty: each box gets its escape answer.
        QCOMPARE(MessageBoxes().Show(nullptr, "two", "cap", MsgIcon::Question, MsgButtons::YesNo), MsgResult::No);
        QCOMPARE(MessageBoxes().Show(nullptr, "three", "cap", MsgIcon::None, MsgButtons::Ok), MsgResult::Ok);
        QCOMPARE(MessageBoxes().Show(nullptr, "four", "cap", MsgIcon::None, MsgButtons::OkCancel), MsgResult::Cancel);

        const QList<ScriptedMessageBoxes::Box> recorded = boxes.Boxes();
        QCOMPARE(recorded.size(), 4);
        QCOMPARE(recorded[0].owner, &owner);
        QCOMPARE(recorded[0].text, QString("one"));
        QCOMPARE(recorded[0].icon, MsgIcon::Question);
        QCOMPARE(recorded[2].buttons, MsgButtons::Ok);
    }

    void scriptedBoxesGoAwayWithTheirScope()
    {
        // The address is kept to show that the very same service is back after the scope, not
        // merely another one of its kind.
        MessageBoxService* qtService = &MessageBoxes();
        {
            ScriptedMessageBoxes boxes;
            QCOMPARE(&MessageBoxes(), static_cast<MessageBoxService*>(&boxes));
        }
        QCOMPARE(&MessageBoxes(), qtService);
    }
};

QTEST_MAIN(tst_MessageBoxes)
#include "tst_MessageBoxes.moc"

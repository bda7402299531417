#pragma once

// Texts of variable length in labels laid out for short ones.

#include <QString>
#include <initializer_list>

class QLabel;

// Shows a path on one line of the label: when it is wider than the label, its middle gives way
// to an ellipsis, so the start of the folder and the file's name both stay. The whole path is
// the label's tooltip.
void SetPathText(QLabel* label, const QString& path);

// A row of labels placed one after the other (a number, "/", a count): each label moves right by
// `shift` plus what the labels before it grew, and a label narrower than its text grows to it.
void FitRowToTexts(std::initializer_list<QLabel*> row, int shift = 0);

#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

class QWidget;

// Picture files written for one test, removed with it.
class TestPictures {
public:
    // Saves the picture as a bitmap file of that name and returns its full path.
    QString Write(const QString& name, const QImage& picture);
    // A full path under which no file exists.
    QString Missing(const QString& name) const;

private:
    QTemporaryDir m_folder;
};

// A picture whose every pixel differs from its neighbours, so a scaled or shifted copy shows.
QImage PatternPicture(int width, int height);

// A picture of one colour.
QImage FilledPicture(int width, int height, QColor colour);

// The widget as it is drawn on the screen, at one image pixel per widget pixel.
QImage Rendered(QWidget* widget);

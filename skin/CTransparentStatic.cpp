#include "skin/CTransparentStatic.h"

CTransparentStatic::CTransparentStatic(QWidget* parent) : QLabel(parent) {}

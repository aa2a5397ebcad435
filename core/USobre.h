#pragma once
#include <QDialog>

// About box: the product line, the maker and how to reach support.
class TFSobre : public QDialog {
    Q_OBJECT
public:
    explicit TFSobre(QWidget* parent = nullptr);
};

#pragma once
// "Alterar comissão de vendedor": a new commission percentage for one
// seller's (or driver's) sale rows, documents and instalments of a period.
#include "platform/ui/JanelaParametros.h"

#include <QDate>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

namespace db { class Database; }

class TFPar_AlterarComissao : public ui::JanelaParametros {
    Q_OBJECT
public:
    explicit TFPar_AlterarComissao(db::Database& banco, QWidget* parent = nullptr);

    QDateEdit* DTPInicio;
    QDateEdit* DTPFinal;
    QComboBox* CBVendedor;   // sellers' names; the code rides with each item
    QLineEdit* EComissao;    // "%"
    QPushButton* BitBtn1;    // "Executar"

    // "Executar": checks the percentage, rewrites, tells the user and closes.
    void BitBtn1Click();

private:
    db::Database& m_banco;
};

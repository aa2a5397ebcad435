#pragma once
// "Fração": a quantity of a product set apart under a new storage
// description. Mode "Armazem" (from the storage-place list) moves it from
// the picked place; mode "Vendas" (a "Fração" row of the open freight
// document) writes one row under the document's key.
#include "platform/db/Database.h"
#include "stock/Armazenamento.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

class TFQuantidadeFracionada : public QDialog {
    Q_OBJECT
public:
    TFQuantidadeFracionada(db::Database& banco, QWidget* pai = nullptr);

    inline static const QString ModoArmazem = QStringLiteral("Armazem");
    inline static const QString ModoVendas = QStringLiteral("Vendas");
    QString Modo = ModoArmazem;
    QString Produto;                          // the product of the picked row
    QString Armazem;                          // mode Armazem: the picked place
    armazenamento::FracaoDocumento Documento; // mode Vendas: key, issue date, product

    QLineEdit* EDescricao = nullptr;
    QLineEdit* EQuantidade = nullptr;
    QPushButton* BOK = nullptr;
    QPushButton* BCancelar = nullptr;

    // Leaving the quantity: false (with the message) when it is no number.
    bool EQuantidadeExit();
    void BOKClick();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    db::Database& m_banco;
};

namespace sales {
struct DocumentoFracao;
}

namespace stock {
// The dialog in mode "Vendas" for a freight document, on the main database
// (what app/ hands to sales::DefinirFracaoDocumento).
void AbrirFracaoDocumento(const sales::DocumentoFracao& documento);
}

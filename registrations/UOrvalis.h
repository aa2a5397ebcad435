#pragma once
// Air-cargo rates (profile 427): the company's rates, the register of
// origin and destination places, and the rates by weight band of the
// current freight document's origin.
#include "registrations/CadastrosPequenos.h"

#include <QDialog>
#include <optional>

namespace db { class Table; }
namespace ui { class FonteDados; }

namespace registrations {
// The place whose `Descricao` equals the sender city in upper case (the
// stored name is compared as it stands).
std::optional<QString> OrigemPorCidade(db::Database& banco, const QString& cidadeRemetente);
// The message when the sender city is not registered.
QString MensagemOrigemNaoCadastrada(const QString& cidadeRemetente);
// Opens the rates by weight of the sender city's place modally, or shows
// the message above. Errors reach the default error dialog.
void AbrirTaxasPorPeso(db::Database& banco, const QString& cidadeRemetente, QWidget* pai = nullptr);
}

// "Taxas": six rates of the company row.
class TFOrvalisTaxas : public QDialog {
    Q_OBJECT
public:
    explicit TFOrvalisTaxas(QWidget* pai = nullptr);
    ~TFOrvalisTaxas() override;
    db::Table& Empresa() { return *m_empresa; }
    void done(int r) override;

private:
    std::unique_ptr<db::Table> m_empresa;
    ui::FonteDados* m_fonte = nullptr;
};

// "Cadastro de Origem e destinos".
class TFOrvalisCadOrigemDestino : public JanelaCadastroPequeno {
    Q_OBJECT
public:
    explicit TFOrvalisCadOrigemDestino(QWidget* pai = nullptr);
};

// "Taxas por peso" of one origin place; a new route takes that origin.
class TFOrvalisCadDestinoTaxas : public JanelaCadastroPequeno {
    Q_OBJECT
public:
    // On `banco` (the main database when null).
    explicit TFOrvalisCadDestinoTaxas(const QString& origemCod, QWidget* pai = nullptr, db::Database* banco = nullptr);
};

#pragma once
// "Grupos de produtos": the product groups over the data module's TGrupos,
// posted through GravarGrupo (a group's Promoção and Tabela flags reach its
// products in the same transaction), with the listing, the supergroup
// register and the group price update.
#include "platform/base/Currency.h"
#include "platform/db/Database.h"
#include "platform/ui/Escolha.h"
#include "platform/ui/GradeEdicao.h"

#include <QDialog>
#include <optional>

class QComboBox;
class QLineEdit;
class QRadioButton;

namespace registrations {

// The price lists the update can write, in the dialog's order: "Padrão"
// (Preco_Tabela and Margem) and "Tabela 01" ... "Tabela 20".
const QStringList& ListasAtualizacaoGrupo();
// Sets the chosen list of every product of `grupo` to its cost plus
// `percentual` percent, the increment rounded to the cent with halves away
// from zero; "Padrão" also stores the percentage as the margin. One
// transaction; no history row. Returns the products changed. Throws
// db::Error; std::invalid_argument for a list not in the fixed list.
int AtualizarTabelaGrupo(db::Database& banco, const QString& grupo, const QString& lista, double percentual);
inline const QString MensagemTabelaAtualizada = QStringLiteral("Tabela atualizada com sucesso");

}

// What "OK" of the group price update accepted: the price list and the
// adjustment percentage.
struct AjusteTabela {
    QString lista;
    double percentual = 0;
};

// "Parâmetros" of the group price update. Resultado(): empty while the
// dialog has not been confirmed.
class TFConfAtualizarTabela : public QDialog, public ui::ComResultado<AjusteTabela> {
    Q_OBJECT
public:
    explicit TFConfAtualizarTabela(QWidget* pai = nullptr);
    QComboBox* CBTabela = nullptr;
    QLineEdit* EPercentual = nullptr;
    void BitBtn1Click();   // "OK"
    using Ajuste = AjusteTabela;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};

class TFGrupos : public QDialog {
    Q_OBJECT
public:
    explicit TFGrupos(QWidget* pai = nullptr);
    ~TFGrupos() override;

    ui::ModeloEdicao* Modelo = nullptr;
    ui::GradeEdicao* DBGrid1 = nullptr;
    ui::Navegador* DBNavigator1 = nullptr;
    QLineEdit* ELocalizar = nullptr;
    QRadioButton* RBCodigo = nullptr;
    QRadioButton* RBDescricao = nullptr;

    void OrdenarPor(bool porCodigo);
    void Localizar(const QString& texto);
    bool Gravar();                  // the row through GravarGrupo
    // Since the window opened a saved group changed its products' promotion
    // or price-list flag.
    bool PromocaoAlterada = false, TabelaAlterada = false;
    void SBImprimirClick();         // listing
    void SBSuperGrupoClick();       // supergroup register
    void AtualizarTabelaClick();    // pop-up "Atualizar tabela de preços" (Ctrl+T)
    // Runs the update with the dialog's answers (tests call it directly).
    void AtualizarTabela(bool confirmado, const QString& lista, double percentual);

    void done(int r) override;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void seguir();
    bool m_fechado = false;
};

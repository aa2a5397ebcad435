#pragma once
// Users and permissions editor: an administrator keeps the users (name,
// password, e-mail, seller, supergroup, discount limit, models) and their
// rights. It edits the users table through a dataset of its own; the rights
// checks read the table afresh, so a saved change applies at the next check.
// Every write asks again for the right to administer the users, of the user
// logged in at that moment (the window may have been opened by another).
#include "core/Login.h"

#include <QHash>
#include <QWidget>

class QComboBox;
class QLineEdit;
namespace ui { class FonteDados; class DBNavigator; class DBGrid; class DBEdit; class DBCheckBox; class DBLookupComboBox; }

namespace permissoes {

// One box of the group "Permissões": caption, stored column, column of the layout (1-6).
struct Caixa {
    const char* legenda;
    const char* campo;
    int coluna;
    const char* dica = nullptr;
};
const QList<Caixa>& Caixas();

// Combo "Estoque / vendas" ("Modelo 01".."Modelo 03") and `VendasEstoque`.
const QStringList& ItensVendasEstoque();
int IndiceVendasEstoque(const QVariant& codigo);    // 0 → 0, 1 → 1, anything else → 2
int CodigoVendasEstoque(int indice);
// Combo "Produção" and `FormulaProducao`.
const QStringList& ItensProducao();
int IndiceProducao(const QString& codigo);          // "0" Total, "1".."3" Nível, else "Sem acesso"
QString CodigoProducao(int indice);

inline const QString MensagemSenhaDiverge = QStringLiteral("A senha diverge, favor tentar novamente");

}

class TFPermissoes : public QWidget {
    Q_OBJECT
public:
    explicit TFPermissoes(db::Database& banco, QWidget* parent = nullptr);
    ~TFPermissoes() override;

    db::Table& TPermissoes() { return m_usuarios; }
    ui::FonteDados* DSPermissoes() const { return m_fonte; }
    ui::DBNavigator* Navegacao() const { return m_navegacao; }
    ui::DBNavigator* Movimentacao() const { return m_movimentacao; }
    QLineEdit* ELocalizar() const { return m_localizar; }
    ui::DBEdit* ENome() const { return m_nome; }
    QLineEdit* ESenha() const { return m_senha; }
    ui::DBEdit* EEmail() const { return m_email; }
    ui::DBEdit* EDesconto() const { return m_desconto; }
    QComboBox* CBVendasEstoque() const { return m_vendasEstoque; }
    QComboBox* CBProducao() const { return m_producao; }
    ui::DBLookupComboBox* CBVendedor() const { return m_vendedor; }
    ui::DBLookupComboBox* CBSupergrupo() const { return m_supergrupo; }
    ui::DBGrid* DBGrid1() const { return m_grade; }
    // The boxes of one column of the users table (two for RecursosHumanos).
    QList<ui::DBCheckBox*> Marcas(const QString& campo) const { return m_marcas.values(campo); }

    // What entering and leaving "Senha" do: leaving with a changed text asks
    // for it again in the confirmation window.
    void EntrarSenha();
    void SairSenha();
    // A combo choice: the row goes into edit, the field is set, the row is posted.
    void EscolherVendasEstoque(int indice);
    void EscolherProducao(int indice);
    // What closing does; false keeps the window open (a post failed).
    bool FecharPermissoes();

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void montar();
    void linhaMudou();
    void antesDeGravar();
    bool confirmarSenha();
    void gravarCombo(const QString& campo, const QVariant& valor);

    login::TabelaUsuarios m_usuarios;
    db::Table m_vendedores;
    db::Table m_supergrupos;
    ui::FonteDados* m_fonte = nullptr;
    ui::DBNavigator* m_navegacao = nullptr;
    ui::DBNavigator* m_movimentacao = nullptr;
    QLineEdit* m_localizar = nullptr;
    ui::DBEdit* m_nome = nullptr;
    QLineEdit* m_senha = nullptr;
    ui::DBEdit* m_email = nullptr;
    ui::DBEdit* m_desconto = nullptr;
    QComboBox* m_vendasEstoque = nullptr;
    QComboBox* m_producao = nullptr;
    ui::DBLookupComboBox* m_vendedor = nullptr;
    ui::DBLookupComboBox* m_supergrupo = nullptr;
    ui::DBGrid* m_grade = nullptr;
    QMultiHash<QString, ui::DBCheckBox*> m_marcas;
    QString m_senhaAoEntrar;
    bool m_senhaConfirmada = false;
    bool m_confirmando = false;
    bool m_posicionada = false;
    QVariant m_chaveAtual;
};

// Registers the window under "TFPermissoes" for Arquivo > Parâmetros > "Permissões".
void RegistrarJanelaPermissoes();

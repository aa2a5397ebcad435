#pragma once
// The frame of a warehouse document window (entry, purchase order, exit): a
// head table above its lines, the navigator bar with the search and the
// total, the head fields, the lines grid with F2 for the item picker, the
// buttons and the list of documents below. What is the same in all of them
// lives here; a window adds its tables, its fields, its rules and how its
// total is worked out.
#include "platform/base/Currency.h"
#include "platform/db/Sql.h"
#include "platform/db/Table.h"
#include "platform/ui/ControlesDados.h"
#include "platform/ui/LocalizarPor.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <memory>

class QBoxLayout;
class QGridLayout;
class QGroupBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace ui {
class GradeEdicao;
class ModeloEdicao;
struct ColunaEdicao;
}

class JanelaDocumentoAlmoxarifado : public QWidget {
    Q_OBJECT
public:
    ~JanelaDocumentoAlmoxarifado() override;

    QLabel* LTotal = nullptr;
    ui::GradeEdicao* DBGItens = nullptr;
    ui::DBNavigator* DBNavegacao = nullptr;
    ui::DBNavigator* DBNavigator1 = nullptr;   // insert, edit, post, cancel
    ui::LocalizarPor* Localizar = nullptr;
    ui::DBEdit* DBEData = nullptr;
    ui::DBEdit* DBEDocumento = nullptr;
    QPushButton* BCancelar = nullptr;

    // The key of the current document (empty: none).
    QString Chave() const;

    // The navigator's actions: a new document put into edit, the head
    // posted, the edit dropped.
    void Incluir();
    virtual bool Gravar() = 0;
    void CancelarEdicao();
    // F2: the item picker into the current line.
    void ProdutosClick();
    // The items register; the lines show its changes.
    void BProdutosClick();

protected:
    JanelaDocumentoAlmoxarifado(db::Database& banco, QWidget* pai);

    // The head, its lines (rows of `tipo` of `itens`, looked up in
    // `produtos`) and the register the lines name their items from. Called
    // first in the window's constructor, before any of them is opened.
    void ligar(db::Table& cabecalho, db::Table& itens, const QString& tipo, db::Table& produtos);
    // The forecasts under the head, the expense account's name looked up.
    static void ligarPrevisoes(db::Table& previsoes, db::Table& cabecalho, db::Table& despesas);
    // The line's quantity times price as a calculated "Total".
    static void calcularTotalDaLinha(db::Table& itens);

    // The new document's key, already written.
    virtual QString novoDocumento() = 0;
    // Shows the total in LTotal.
    virtual void totalizar() = 0;
    // Before moving to another document.
    virtual bool podeSair();
    // After the edit of the head was dropped.
    virtual void aposCancelarEdicao() {}
    // After a new document was put into edit.
    virtual void aposIncluir() {}
    // The new document `chave` the clerk gave up, deleted while nothing
    // hangs on it; false when it stays.
    virtual bool excluirNovoVazio(const QString& chave)
    {
        (void)chave;
        return false;
    }

    // The bar above the document; the layout of the whole window.
    QVBoxLayout* montarBarra(const QList<ui::LocalizarPor::Ordem>& ordens);
    // The head fields: each added with its caption above it.
    struct Quadro {
        QGroupBox* caixa = nullptr;
        QGridLayout* grade = nullptr;
        ui::FonteDados* fonte = nullptr;
        QList<QWidget*> campos;   // in the order they were placed
        ui::DBEdit* campo(const char* nome);
        ui::DBEdit* somenteLeitura(const char* nome);
        ui::DBEdit* data(const char* nome);
        ui::DBLookupComboBox* lista(const char* nome, db::Table& t, const char* chaveLista, const char* exibir);
        void por(int linha, int coluna, const QString& rotulo, QWidget* w, int span = 1);
    };
    Quadro novoQuadro();
    // A date left empty while editing is today.
    void hojeQuandoVazia(ui::DBEdit* e);
    // The lines grid (DBGItens); a line closed without an item sends the
    // focus to what `semItem` names then.
    void montarGradeItens(const QList<ui::ColunaEdicao>& colunas, std::function<QWidget*()> semItem);
    // The forecasts grid: Enter past a line posts it and opens another; a
    // line without a due date goes back to the head.
    ui::GradeEdicao* montarGradePrevisoes(db::Table& previsoes, const QList<ui::ColunaEdicao>& colunas,
                                          ui::ModeloEdicao*& modelo);
    // The lines (wider) beside the forecasts, each in its captioned box.
    void dividirGrades(QVBoxLayout* geral, const QString& tituloItens, QWidget* previsoes, const QString& tituloPrevisoes);
    // A button of the row under the grids.
    QPushButton* botao(QBoxLayout* linha, const char* nome, const QString& texto, const std::function<void()>& acao);
    // The documents list at the bottom.
    ui::DBGrid* montarLista(QVBoxLayout* geral, const char* nome, const QList<ui::DBGrid::Coluna>& colunas);
    // Leaving the lines posts the line being typed; lines changed and then
    // left (or the window closed) run `gerar`.
    void gerarAoSairDasLinhas(std::function<void()> gerar);

    // Aborts the insert of a line or forecast while the head cannot take one.
    void exigirCabecalhoAberto();
    // No document, or a cancelled one.
    bool semDocumentoAberto() const;
    // The line being typed and the head are posted.
    bool documentoGravado();
    // Posts the line being typed.
    bool fecharLinha();
    // The head and the grids shown again, then the total.
    void atualizarTudo();
    // The grids' models and the head's data source go before the tables
    // they read (call from the window's destructor).
    void soltar();

    static void erro(const db::Error& e);

    bool eventFilter(QObject* o, QEvent* e) override;
    void closeEvent(class QCloseEvent* e) override;

    db::Database& m_banco;
    std::unique_ptr<ui::FonteDados> m_fonte;
    ui::ModeloEdicao* m_modeloItens = nullptr;
    bool m_linhasMexidas = false;
    // The head's values when its edit began are remembered (once per edit).
    bool m_lembrado = false;

private:
    // A new document given up: its head goes while it holds nothing.
    void desistirDoNovo();

    // The document "Incluir" made, until its head is first saved.
    QString m_novoNaoGravado;
    db::Table* m_cabecalho = nullptr;
    db::Table* m_itens = nullptr;
    db::Table* m_produtos = nullptr;
    QList<ui::GradeEdicao*> m_grades;
    std::function<void()> m_gerar;
};

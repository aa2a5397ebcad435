/*
 * Runs the editing cycle of a document window over two linked tables, a head (m_cabecalho) and its
 * lines (m_itens), with an optional forecast table under the same head. The head is posted before
 * its lines can be inserted, and a pending line is closed before the head is posted, so adding,
 * leaving and closing all pass through fecharLinha and then Gravar. ligar must run first;
 * montarBarra then creates the data source that fields, panels and the list share, and
 * montarGradeItens must precede whatever uses DBGItens. Grids registered in m_grades are reloaded
 * together by atualizarTudo and released together by soltar.
 */
#include "stock/JanelaDocumentoAlmoxarifado.h"

#include "platform/ui/GradeEdicao.h"
#include "platform/ui/Mensagens.h"
#include "stock/Almoxarifado.h"
#include "stock/DocumentoAlmoxarifado.h"
#include "stock/UProdutosAlmoxarifado.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

using almoxarifado::EmEdicao;

JanelaDocumentoAlmoxarifado::JanelaDocumentoAlmoxarifado(db::Database& banco, QWidget* pai)
    : QWidget(pai), m_banco(banco)
{
    // Closing destroys the window, so closeEvent must ignore the event whenever something could
    // not be saved.
    setAttribute(Qt::WA_DeleteOnClose);
}

JanelaDocumentoAlmoxarifado::~JanelaDocumentoAlmoxarifado() = default;

void JanelaDocumentoAlmoxarifado::erro(const db::Error& e) { ui::ErroPadrao(e.mensagem()); }

// Keeps the addresses of the tables, which must therefore outlive their use here. The Tipo filter
// and the Chave to Chave1 link work together: only lines of this document type that belong to the
// current head are visible.
void JanelaDocumentoAlmoxarifado::ligar(db::Table& cabecalho, db::Table& itens, const QString& tipo, db::Table& produtos)
{
    m_cabecalho = &cabecalho;
    m_itens = &itens;
    m_produtos = &produtos;
    cabecalho.SetIndexFieldNames(QStringLiteral("Data;Chave"));
    itens.SetFilter({{QStringLiteral("Tipo"), db::Op::Eq, tipo}});
    itens.SetIndexFieldNames(QStringLiteral("Chave1;Chave2"));
    itens.SetMaster(&cabecalho, {{QStringLiteral("Chave"), QStringLiteral("Chave1")}});
    itens.AddLookupField(QStringLiteral("Descricao"), db::FieldType::Text, QStringLiteral("Produto"), produtos,
                         QStringLiteral("Produto"), QStringLiteral("Descricao"));

    // The head can scroll before montarBarra has supplied LTotal, hence the test.
    cabecalho.AfterScroll = [this](db::Dataset&) {
        if (LTotal) totalizar();
    };
    // Once its head is posted, a new document counts as kept, and a later cancel no longer deletes
    // it.
    cabecalho.AfterPost = [this](db::Dataset&) { m_novoNaoGravado.clear(); };
    itens.BeforeInsert = [this](db::Dataset&) { exigirCabecalhoAberto(); };
    // The flag set here decides whether leaving the lines or closing the window calls m_gerar.
    auto mexidas = [this](db::Dataset&) {
        m_linhasMexidas = true;
        totalizar();
    };
    itens.AfterPost = mexidas;
    itens.AfterDelete = mexidas;
}

void JanelaDocumentoAlmoxarifado::ligarPrevisoes(db::Table& previsoes, db::Table& cabecalho, db::Table& despesas)
{
    previsoes.SetIndexFieldNames(QStringLiteral("Chave;Chave2"));
    previsoes.SetMaster(&cabecalho, {{QStringLiteral("Chave"), QStringLiteral("Chave")}});
    previsoes.AddLookupField(QStringLiteral("DescricaoDespesa"), db::FieldType::Text, QStringLiteral("Despesa"), despesas,
                             QStringLiteral("Despesa"), QStringLiteral("Descricao"));
}

// Total is computed, not stored: quantity and price are multiplied as Exact, so 2.5 × 3.10 gives
// 7.75 without binary rounding in the product, and only the result goes through ValorMostrado.
void JanelaDocumentoAlmoxarifado::calcularTotalDaLinha(db::Table& itens)
{
    itens.AddCalculatedField(QStringLiteral("Total"), db::FieldType::Money);
    itens.OnCalcFields = [](db::Dataset& d) {
        // A quantity or a price whose product is past what an amount holds
        // is refused, naming the line's total.
        d.FieldByName(QStringLiteral("Total")).SetAsCurrency(ParaOCampo(QStringLiteral("Total"), [&] {
            return almoxarifado::ValorMostrado(Exact::fromDouble(d.FieldByName(QStringLiteral("Quantidade")).AsFloat())
                                               * Exact(d.FieldByName(QStringLiteral("Preco")).AsCurrency()));
        }));
    };
}

// Trimmed because callers compare it by plain string equality with the key of the new document.
QString JanelaDocumentoAlmoxarifado::Chave() const
{
    return m_cabecalho->FieldByName(QStringLiteral("Chave")).AsString().trimmed();
}

// True for an empty list and for a head with a valid Cancelado date; both refuse new lines.
bool JanelaDocumentoAlmoxarifado::semDocumentoAberto() const
{
    return m_cabecalho->IsEmpty() || m_cabecalho->FieldByName(QStringLiteral("Cancelado")).AsDate().isValid();
}

// Runs before each line insert. Throwing Abort stops the insert when the head cannot be saved, or
// when there is no open head to attach the line to.
void JanelaDocumentoAlmoxarifado::exigirCabecalhoAberto()
{
    if (EmEdicao(*m_cabecalho) && !Gravar()) throw db::Abort{};
    if (semDocumentoAberto()) throw db::Abort{};
}

// The order matters: the pending line is closed first, and if that is refused the head is not
// posted at all.
bool JanelaDocumentoAlmoxarifado::documentoGravado() { return fecharLinha() && (!EmEdicao(*m_cabecalho) || Gravar()); }

bool JanelaDocumentoAlmoxarifado::podeSair() { return documentoGravado(); }

bool JanelaDocumentoAlmoxarifado::fecharLinha() { return almoxarifado::FecharLinhaDocumento(DBGItens, *m_itens); }

// novoDocumento has already created the record when the head is opened, which is why the head is
// found by key and put in Edit rather than Insert.
void JanelaDocumentoAlmoxarifado::Incluir()
{
    ui::ExecutarAcao([&] {
        if (!fecharLinha()) return;
        if (EmEdicao(*m_cabecalho) && !Gravar()) return;
        const QString nova = novoDocumento();
        m_cabecalho->Refresh();
        if (!m_cabecalho->Locate(QStringLiteral("Chave"), nova)) {
            // The list read again in its order before the new key is sought once more.
            m_cabecalho->SetIndexFieldNames(m_cabecalho->IndexFieldNames());
            m_cabecalho->Locate(QStringLiteral("Chave"), nova);
        }
        m_lembrado = false;
        // Set after the Gravar above, whose AfterPost would clear it. If the cursor did not reach
        // the new key the marker stays empty, so a cancel cannot delete some other document.
        m_novoNaoGravado = Chave() == nova ? nova : QString();
        aposIncluir();
        m_cabecalho->Edit();
        atualizarTudo();
        DBEData->setFocus();
    });
}

// The head leaves edit state before desistirDoNovo, which may delete that very record and refresh
// the table.
void JanelaDocumentoAlmoxarifado::CancelarEdicao()
{
    if (EmEdicao(*m_cabecalho)) m_cabecalho->Cancel();
    m_lembrado = false;
    desistirDoNovo();
    aposCancelarEdicao();
    atualizarTudo();
}

// Deletes a new document whose head was never posted. The marker is copied and cleared first, so a
// second call does nothing, and nothing is deleted once the cursor stands on another key.
void JanelaDocumentoAlmoxarifado::desistirDoNovo()
{
    const QString nova = m_novoNaoGravado;
    m_novoNaoGravado.clear();
    if (nova.isEmpty() || Chave() != nova) return;
    ui::ExecutarAcao([&] {
        if (excluirNovoVazio(nova)) m_cabecalho->Refresh();
    });
}

void JanelaDocumentoAlmoxarifado::ProdutosClick()
{
    if (semDocumentoAberto()) return;
    ui::ExecutarAcao([&] {
        almoxarifado::EscolherItemNaGrade(m_banco, this, *m_itens, DBGItens);
    });
}

void JanelaDocumentoAlmoxarifado::BProdutosClick()
{
    ui::ExecutarAcao([&] {
        TFProdutosAlmoxarifado f(m_banco, this);
        f.exec();
        // The lines take Descricao by lookup from this table, so it is refreshed before the grid
        // is reloaded.
        m_produtos->Refresh();
        m_modeloItens->recarregar();
        totalizar();
    });
}

void JanelaDocumentoAlmoxarifado::atualizarTudo()
{
    m_fonte->Atualizar();
    for (ui::GradeEdicao* g : m_grades)
        if (g->Modelo()) g->Modelo()->recarregar();
    totalizar();
}

// The models are children of the window and would otherwise live until the QWidget destructor.
// Each is detached from its view before deletion, and m_modeloItens is cleared because it points
// to one of them.
void JanelaDocumentoAlmoxarifado::soltar()
{
    for (ui::GradeEdicao* g : m_grades) {
        ui::ModeloEdicao* m = g->Modelo();
        g->setModel(nullptr);
        delete m;
    }
    m_grades.clear();
    m_modeloItens = nullptr;
    m_fonte.reset();
}

// Needs m_cabecalho from ligar. The widgets built later take the raw pointer of m_fonte, so this
// comes before them.
QVBoxLayout* JanelaDocumentoAlmoxarifado::montarBarra(const QList<ui::LocalizarPor::Ordem>& ordens)
{
    m_fonte = std::make_unique<ui::FonteDados>(m_cabecalho, true);
    auto* geral = new QVBoxLayout(this);
    geral->setContentsMargins(4, 4, 4, 4);
    geral->setSpacing(4);

    almoxarifado::AcoesDocumento acoes;
    acoes.incluir = [this] { Incluir(); };
    acoes.gravar = [this] { Gravar(); };
    acoes.cancelar = [this] { CancelarEdicao(); };
    acoes.podeSair = [this] { return podeSair(); };
    acoes.atualizar = [this] { atualizarTudo(); };
    const almoxarifado::BarraDocumento barra =
        almoxarifado::MontarBarraDocumento(this, geral, m_fonte.get(), *m_cabecalho, ordens, acoes);
    DBNavegacao = barra.navegacao;
    DBNavigator1 = barra.edicao;
    Localizar = barra.localizar;
    LTotal = barra.total;
    return geral;
}

JanelaDocumentoAlmoxarifado::Quadro JanelaDocumentoAlmoxarifado::novoQuadro()
{
    Quadro q;
    q.caixa = new QGroupBox(this);
    q.grade = new QGridLayout(q.caixa);
    q.grade->setVerticalSpacing(2);
    q.fonte = m_fonte.get();
    return q;
}

// The object name is the prefix plus the field name: "Data" becomes "DBEData".
ui::DBEdit* JanelaDocumentoAlmoxarifado::Quadro::campo(const char* nome)
{
    auto* e = new ui::DBEdit(fonte, QLatin1String(nome), caixa);
    e->setObjectName(QStringLiteral("DBE") + QLatin1String(nome));
    return e;
}

ui::DBEdit* JanelaDocumentoAlmoxarifado::Quadro::somenteLeitura(const char* nome)
{
    ui::DBEdit* e = campo(nome);
    e->SomenteLeitura = true;
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

ui::DBEdit* JanelaDocumentoAlmoxarifado::Quadro::data(const char* nome) { return campo(nome); }

ui::DBLookupComboBox* JanelaDocumentoAlmoxarifado::Quadro::lista(const char* nome, db::Table& t, const char* chaveLista,
                                                                 const char* exibir)
{
    auto* c = new ui::DBLookupComboBox(fonte, QLatin1String(nome), &t, QLatin1String(chaveLista), QLatin1String(exibir),
                                       caixa);
    c->setObjectName(QStringLiteral("DBLCB") + QLatin1String(nome));
    return c;
}

// Each logical row takes two grid rows, the label above its widget: linha 1 puts the label in row
// 2 and the widget in row 3.
void JanelaDocumentoAlmoxarifado::Quadro::por(int linha, int coluna, const QString& rotulo, QWidget* w, int span)
{
    grade->addWidget(new QLabel(rotulo, caixa), linha * 2, coluna, 1, span);
    grade->addWidget(w, linha * 2 + 1, coluna, 1, span);
    campos << w;
}

void JanelaDocumentoAlmoxarifado::hojeQuandoVazia(ui::DBEdit* e)
{
    connect(e, &QLineEdit::editingFinished, this, [this, e] {
        db::Field* f = e->Campo();
        // Only a head being edited is filled in; passing through an empty date while browsing
        // changes nothing.
        if (f && EmEdicao(*m_cabecalho) && f->IsNull()) {
            f->SetAsDate(QDate::currentDate());
            m_fonte->Atualizar();
        }
    });
}

// semItem is called at the end of each line, so it must hold a function. The event filter lets
// eventFilter post the head when the grid gets focus.
void JanelaDocumentoAlmoxarifado::montarGradeItens(const QList<ui::ColunaEdicao>& colunas,
                                                   std::function<QWidget*()> semItem)
{
    m_modeloItens = new ui::ModeloEdicao(*m_itens, colunas, true, this);
    DBGItens = new ui::GradeEdicao(*m_modeloItens, this);
    DBGItens->setObjectName(QStringLiteral("DBGItens"));
    DBGItens->FimDaLinha = [this, semItem](int linha) {
        return almoxarifado::FimDaLinhaDocumento(DBGItens, *m_itens, linha, semItem());
    };
    almoxarifado::InstalarProdutosF2(DBGItens, [this] { ProdutosClick(); });
    DBGItens->installEventFilter(this);
    m_grades << DBGItens;
}

ui::GradeEdicao* JanelaDocumentoAlmoxarifado::montarGradePrevisoes(db::Table& previsoes,
                                                                   const QList<ui::ColunaEdicao>& colunas,
                                                                   ui::ModeloEdicao*& modelo)
{
    auto* m = new ui::ModeloEdicao(previsoes, colunas, true, this);
    modelo = m;
    auto* g = new ui::GradeEdicao(*m, this);
    g->setObjectName(QStringLiteral("DBGPrevisoes"));
    // Handles the end of a forecast line and does its own moving, returning false on every path.
    // The table is captured by reference and must outlive the grid.
    g->FimDaLinha = [this, g, m, &previsoes](int) {
        g->ConfirmarEdicao();
        // A line without a due date ends the entry: a row still being inserted is dropped and
        // focus returns to the head's date.
        if (previsoes.FieldByName(QStringLiteral("Vencimento")).IsNull()) {
            if (previsoes.state() == db::State::Insert) previsoes.Cancel();
            m->recarregar();
            DBEData->setFocus();
            return false;
        }
        try {
            // A refused or failed post leaves at once, so no new row is opened over the unsaved
            // one.
            if (EmEdicao(previsoes) && !previsoes.Post()) return false;
            previsoes.Last();
            previsoes.Insert();
            m->recarregar();
        } catch (const db::Error& e) {
            erro(e);
            return false;
        }
        // Taken after the reload, so that the index refers to the rows the model now has.
        g->setCurrentIndex(m->index(m->linhaAtual(), 0));
        return false;
    };
    g->installEventFilter(this);
    m_grades << g;
    return g;
}

// Needs DBGItens already built. Lines and forecasts share the width 3 to 2, about 600 and 400 of
// 1000 pixels.
void JanelaDocumentoAlmoxarifado::dividirGrades(QVBoxLayout* geral, const QString& tituloItens, QWidget* previsoes,
                                                const QString& tituloPrevisoes)
{
    auto* meio = new QHBoxLayout;
    auto* caixaItens = new QGroupBox(tituloItens, this);
    (new QVBoxLayout(caixaItens))->addWidget(DBGItens);
    auto* caixaPrev = new QGroupBox(tituloPrevisoes, this);
    (new QVBoxLayout(caixaPrev))->addWidget(previsoes);
    meio->addWidget(caixaItens, 3);
    meio->addWidget(caixaPrev, 2);
    geral->addLayout(meio, 3);
}

QPushButton* JanelaDocumentoAlmoxarifado::botao(QBoxLayout* linha, const char* nome, const QString& texto,
                                                const std::function<void()>& acao)
{
    return almoxarifado::BotaoDocumento(this, linha, nome, texto, acao);
}

ui::DBGrid* JanelaDocumentoAlmoxarifado::montarLista(QVBoxLayout* geral, const char* nome,
                                                     const QList<ui::DBGrid::Coluna>& colunas)
{
    auto* g = new ui::DBGrid(m_fonte.get(), colunas, this);
    g->setObjectName(QLatin1String(nome));
    g->horizontalHeader()->setStretchLastSection(true);
    // The AfterScroll hook only renews the total, so a click also reloads the fields and the
    // grids.
    connect(g, &QAbstractItemView::clicked, this, [this] { atualizarTudo(); });
    geral->addWidget(g, 2);
    return g;
}

void JanelaDocumentoAlmoxarifado::gerarAoSairDasLinhas(std::function<void()> gerar)
{
    m_gerar = std::move(gerar);
    // The line being typed is posted first: the clerk who leaves the lines
    // for the forecasts without Enter expects them to count it.
    connect(DBGItens, &ui::GradeEdicao::saiu, this, [this] {
        // fecharLinha comes first because posting the line sets m_linhasMexidas; tested the other
        // way round, a first line just typed would be missed.
        if (fecharLinha() && m_linhasMexidas) m_gerar();
    });
}

bool JanelaDocumentoAlmoxarifado::eventFilter(QObject* o, QEvent* e)
{
    // Entering a grid posts the head first.
    if (e->type() == QEvent::FocusIn && EmEdicao(*m_cabecalho) &&
        std::any_of(m_grades.cbegin(), m_grades.cend(), [o](const ui::GradeEdicao* g) { return g == o; }))
        Gravar();
    // The focus change goes on even if Gravar fails; exigirCabecalhoAberto still stops new lines
    // from being inserted.
    return QWidget::eventFilter(o, e);
}

void JanelaDocumentoAlmoxarifado::closeEvent(QCloseEvent* e)
{
    // A new document closed as "Incluir" left it (nothing typed into its
    // head, no line) is given up, as "Cancelar" gives it up: no empty
    // document stays behind.
    if (!fecharLinha()) {
        e->ignore();
        return;
    }
    // CancelarEdicao takes the head out of edit state, so the Gravar test below is then passed
    // over.
    if (!m_novoNaoGravado.isEmpty() && Chave() == m_novoNaoGravado && EmEdicao(*m_cabecalho) && !m_cabecalho->Modified()
        && m_itens->IsEmpty())
        CancelarEdicao();
    if (EmEdicao(*m_cabecalho) && !Gravar()) {
        e->ignore();
        return;
    }
    // Reached only when line and head are both settled, so the generation works on posted data.
    if (m_linhasMexidas && m_gerar) m_gerar();
    QWidget::closeEvent(e);
}

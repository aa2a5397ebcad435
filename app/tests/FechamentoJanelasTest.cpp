// Every window of the catalogue closed while a box holds a text it refuses,
// and every grid left with a new line that holds nothing of its own, on both
// back-ends, as a clerk meets them:
// - each data-aware amount, number or date box typed with what its field
//   does not hold (one above the largest, a sign where it takes none, one
//   place too many, "10.50", a day the month does not have), Enter pressed
//   while the refusal's box takes the focus (nothing of the row is posted),
//   and its window then closed as "Sair" closes it: the close is refused with the one
//   message naming the text and the box, the window stays with the typing,
//   and the field never held a part of the text meanwhile; Esc gives the
//   field back and the window then closes;
// - each grid under a navigator (or one that starts its lines by itself):
//   a new line typed into and emptied, and a new line given up with Esc
//   after its first cell, then left: neither is stored.
// Each case is printed ("[fechamento]", "[linhas]"), so two runs compare.
#include "AplicacaoTeste.h"
#include "platform/testsupport/Janelas.h"
#include "platform/ui/ControlesDados.h"
#include "platform/ui/Digitacao.h"
#include "platform/ui/GradeEdicao.h"
#include "platform/ui/Mensagens.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QMdiSubWindow>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

// The careful clerk's answers, each box taking the focus from the window
// while it is shown, as a box the platform shows does.
class RespostasFechamento : public aplicacaoteste::RespostasCautelosas {
public:
    ui::Resposta responder(const ui::Pergunta& p) override
    {
        QWidget* ativa = QApplication::activeWindow();
        caixa.show();
        caixa.activateWindow();
        (void)QTest::qWaitForWindowActive(&caixa, 1000);
        const ui::Resposta r = aplicacaoteste::RespostasCautelosas::responder(p);
        caixa.hide();
        if (ativa) {
            ativa->activateWindow();
            (void)QTest::qWaitForWindowActive(ativa, 1000);
        }
        return r;
    }
    QWidget caixa;
    QStringList recusas() const
    {
        QStringList r;
        for (const QString& t : textos)
            if (t.endsWith(QStringLiteral("não é uma data válida.")) || t.contains(QStringLiteral("não é um valor válido para")))
                r << t;
        return r;
    }
};

QString nomeFechamento(const QWidget* w)
{
    return QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName();
}

void mostrarPagina(QWidget* w, QWidget* janela)
{
    for (QWidget* p = w; p && p != janela; p = p->parentWidget())
        if (auto* pilha = qobject_cast<QStackedWidget*>(p->parentWidget()))
            if (auto* abas = qobject_cast<QTabWidget*>(pilha->parentWidget())) abas->setCurrentWidget(p);
    QApplication::processEvents();
}

bool mesmoValor(const QVariant& a, const QVariant& b)
{
    return (a.isNull() && b.isNull()) || (!a.isNull() && !b.isNull() && a == b);
}

// What a field does not hold, by its kind: one above its largest, a sign
// where it takes none, one place too many and a point that is no grouping;
// a date: a day the month does not have.
QStringList recusadosDoCampo(const db::Field& f)
{
    if (f.DataType() == db::FieldType::Date || f.DataType() == db::FieldType::DateTime) return {QStringLiteral("31022026")};
    const formato::CampoNumero d = f.Dominio();
    QStringList r;
    switch (d.tipo) {
    case formato::CampoNumero::Tipo::Inteiro: r << QStringLiteral("2147483648"); break;
    case formato::CampoNumero::Tipo::Real: r << (d.inteiros > 0 ? QStringLiteral("1") + QString(d.inteiros, u'0') : QStringLiteral("1000000000000000")); break;
    case formato::CampoNumero::Tipo::Dinheiro: r << QStringLiteral("100000000000"); break;
    }
    if (!d.comSinal) r << QStringLiteral("-1");
    if (d.casas >= 0) r << (d.casas == 0 ? QStringLiteral("1,5") : QStringLiteral("1,") + QString(d.casas, u'0') + u'5');
    r << QStringLiteral("10.50");
    return r;
}

template <class B>
class FechamentoJanelas : public aplicacaoteste::Aplicacao<B> {
protected:
    // The dataset of a box put into edit when the window shows it only.
    bool editavel(ui::ControleDados& c, QLineEdit* caixa, bool& iniciou)
    {
        iniciou = false;
        if (!caixa->isReadOnly()) return true;
        db::Dataset* ds = c.Fonte() ? c.Fonte()->DataSet() : nullptr;
        if (!ds || !ds->Active() || ds->state() != db::State::Browse) return false;
        try {
            if (ds->IsEmpty()) ds->Insert();
            else ds->Edit();
        } catch (const db::Error&) {
            return false;
        }
        iniciou = ds->state() != db::State::Browse;
        c.Fonte()->Atualizar();
        return !caixa->isReadOnly();
    }
    void desfazer(ui::ControleDados& c)
    {
        db::Dataset* ds = c.Fonte() ? c.Fonte()->DataSet() : nullptr;
        if (ds && (ds->state() == db::State::Insert || ds->state() == db::State::Edit)) ds->Cancel();
        if (c.Fonte()) c.Fonte()->Atualizar();
    }
    static QWidget* moldura(QWidget* janela)
    {
        auto* sub = qobject_cast<QMdiSubWindow*>(janela->parentWidget());
        return sub ? static_cast<QWidget*>(sub) : janela;
    }
    void caso(const QString& linha)
    {
        casos << linha;
        std::printf("[fechamento] %s\n", linha.toUtf8().constData());
        std::fflush(stdout);
    }

    // One box: each text it refuses typed, then the window closed.
    // False once the window closed.
    bool caixaAoFechar(QWidget* janela, const QString& nomeJanela, ui::DBEdit* e)
    {
        db::Field* f = e->Campo();
        if (!f || f->ReadOnly || e->SomenteLeitura || f->FieldKind() != db::Field::Kind::Data || e->focusPolicy() == Qt::NoFocus)
            return true;
        mostrarPagina(e, janela);
        if (!e->isVisibleTo(janela) || !e->isEnabled()) return true;
        bool iniciou = false;
        if (!editavel(*e, e, iniciou)) return true;
        const QString nome = nomeJanela + QStringLiteral(" / ") + nomeFechamento(e) + QStringLiteral(" (") + e->NomeCampo() + u')';
        const bool data = f->DataType() == db::FieldType::Date || f->DataType() == db::FieldType::DateTime;
        for (const QString& texto : recusadosDoCampo(*f)) {
            if (!e->Campo()) break;
            const QVariant antes = e->Campo()->Value();
            e->setFocus(Qt::TabFocusReason);
            e->selectAll();
            janelateste::digitar(e, texto);
            const QString mostrado = e->text();
            // A box that turns a typed point into the comma shows a value:
            // nothing refused is pending.
            if (!data && !formato::LerNumeroDigitado(mostrado, f->Dominio()).recusado()) {
                janelateste::tecla(e, Qt::Key_Escape);
                caso(QStringLiteral("%1 \"%2\": mostra \"%3\", um valor").arg(nome, texto, mostrado));
                continue;
            }
            const bool parte = !mesmoValor(e->Campo()->Value(), antes);
            // Enter first: refused, the box's message taking the focus
            // meanwhile; nothing of the row is posted on it.
            db::Dataset* ds = e->Fonte()->DataSet();
            const db::State estado = ds->state();
            respostas.textos.clear();
            janelateste::tecla(e, Qt::Key_Return);
            QApplication::processEvents();
            const bool postado = ds->state() != estado;
            const QString mensagem = data ? ui::MensagemDataInvalida(mostrado) : formato::MensagemValorInvalido(texto, ui::NomeDoCampo(e, *f));
            const bool mascara = !e->inputMask().isEmpty();
            respostas.textos.clear();
            // As the main window's "Sair" closes it: its frame first.
            const QPointer<QWidget> viva(janela);
            const bool fechou = moldura(janela)->close();
            QStringList falhas;
            if (parte) falhas << QStringLiteral("o campo guardou parte do texto");
            if (postado) falhas << QStringLiteral("Enter gravou o registro");
            if (fechou) {
                falhas << QStringLiteral("fechou");
                caso(QStringLiteral("%1 \"%2\": %3").arg(nome, texto, falhas.join(QStringLiteral(", "))));
                ++fechadas;
                return false;
            }
            if (respostas.recusas() != QStringList{mensagem} && !(data && mascara && respostas.recusas().size() == 1)) falhas << QStringLiteral("mensagens [%1]").arg(respostas.textos.join(u'|'));
            if (!viva || e->text() != mostrado || !e->DigitacaoEmCurso()) falhas << QStringLiteral("a digitação não ficou");
            if (!e->hasFocus()) falhas << QStringLiteral("sem o foco");
            janelateste::tecla(e, Qt::Key_Escape);
            if (e->DigitacaoEmCurso() || (e->Campo() && !mesmoValor(e->Campo()->Value(), antes)))
                falhas << QStringLiteral("Esc não devolveu o campo");
            caso(QStringLiteral("%1 \"%2\": %3").arg(nome, texto, falhas.isEmpty() ? QStringLiteral("recusado") : falhas.join(QStringLiteral(", "))));
            if (!falhas.isEmpty()) achados << nome + QStringLiteral(" \"") + texto + QStringLiteral("\": ") + falhas.join(QStringLiteral(", "));
            ++recusados;
        }
        if (iniciou) desfazer(*e);
        return true;
    }

    void janela(QWidget* janela, const QString& nome)
    {
        if (!janela) return;
        janela->window()->activateWindow();
        (void)QTest::qWaitForWindowActive(janela->window(), 1000);
        for (ui::DBEdit* e : janela->findChildren<ui::DBEdit*>()) {
            db::Field* f = e->Campo();
            if (!f) continue;
            switch (f->DataType()) {
            case db::FieldType::Date:
            case db::FieldType::DateTime:
            case db::FieldType::Money:
            case db::FieldType::Float:
            case db::FieldType::Integer:
                if (!caixaAoFechar(janela, nome, e)) return;
                break;
            default: break;
            }
        }
    }

    RespostasFechamento respostas;
    QStringList casos, achados;
    int recusados = 0, fechadas = 0;
};

using Bancos = ::testing::Types<bancoteste::SQLite, bancoteste::Firebird>;
TYPED_TEST_SUITE(FechamentoJanelas, Bancos);

TYPED_TEST(FechamentoJanelas, AWindowClosedWithARefusedTextPendingStaysAndStoresNoPartOfIt)
{
    this->cadaJanela([this](QWidget* w, const QString& nome) { this->janela(w, nome); });
    std::printf("[fechamento] %d recusas, %d janelas fechadas com texto recusado\n", this->recusados, this->fechadas);
    EXPECT_EQ(this->fechadas, 0) << this->casos.filter(QStringLiteral("fechou")).join(u'\n').toStdString();
    EXPECT_TRUE(this->achados.isEmpty()) << this->achados.join(u'\n').toStdString();
    // The table is not empty (a sweep of nothing proves nothing).
    EXPECT_GE(this->recusados, 100);
}

// ---- grid lines

template <class B>
class LinhasVaziasJanelas : public aplicacaoteste::Aplicacao<B> {
protected:
    // The button of a navigator over the grid's dataset.
    QToolButton* botao(QWidget* janela, ui::GradeEdicao& g, const char* nomeNavegador, ui::DBNavigator::Botao b)
    {
        for (ui::Navegador* n : janela->findChildren<ui::Navegador*>())
            if (&n->Grade() == &g) return n->findChild<QToolButton*>(QLatin1String(nomeNavegador));
        for (ui::DBNavigator* n : janela->findChildren<ui::DBNavigator*>())
            if (n->Fonte() && n->Fonte()->DataSet() == &g.Modelo()->dataset()) return n->BotaoDe(b);
        return nullptr;
    }
    // A new line of the grid, as the clerk starts one; false when the grid
    // takes none now.
    bool novaLinha(QWidget* janela, ui::GradeEdicao& g, int coluna)
    {
        ui::ModeloEdicao& m = *g.Modelo();
        db::Dataset& ds = m.dataset();
        if (ds.state() != db::State::Browse) ds.Cancel();
        m.recarregar();
        g.setFocus();
        if (QToolButton* incluir = botao(janela, g, "Incluir", ui::DBNavigator::Incluir); incluir && incluir->isEnabled()) {
            QTest::mouseClick(incluir, Qt::LeftButton);
        } else if (m.comportamento().linhaEmBranco && m.rowCount() > 0) {
            g.setCurrentIndex(m.index(m.rowCount() - 1, coluna));
        } else if (m.rowCount() == 0 && m.comportamento().editaSozinho) {
            g.setCurrentIndex(QModelIndex());
        } else {
            return false;
        }
        return true;
    }
    void digitarNaCelula(ui::GradeEdicao& g, const QString& texto)
    {
        for (QChar c : texto) {
            QWidget* alvo = g.indexWidget(g.currentIndex());
            janelateste::tecla(alvo ? alvo : &g, 0, Qt::NoModifier, QString(c));
        }
    }
    // Leaves the line for the first saved one, else saves through the
    // navigator's ✓; false when neither is there.
    bool sair(QWidget* janela, ui::GradeEdicao& g, int coluna, int gravadas)
    {
        ui::ModeloEdicao& m = *g.Modelo();
        if (gravadas > 0 && m.linhaAtual() != 0) {
            const QRect r = g.visualRect(m.index(0, coluna));
            QTest::mouseClick(g.viewport(), Qt::LeftButton, {}, r.center());
            return true;
        }
        if (QToolButton* gravar = botao(janela, g, "Gravar", ui::DBNavigator::Gravar); gravar && gravar->isEnabled()) {
            QTest::mouseClick(gravar, Qt::LeftButton);
            return true;
        }
        return false;
    }
    int gravadasNoBanco(ui::GradeEdicao& g)
    {
        db::Dataset& ds = g.Modelo()->dataset();
        if (ds.state() == db::State::Browse) ds.Refresh();
        g.Modelo()->recarregar();
        return g.Modelo()->linhasGravadas();
    }
    void caso(const QString& linha)
    {
        casos << linha;
        std::printf("[linhas] %s\n", linha.toUtf8().constData());
        std::fflush(stdout);
    }

    void grade(QWidget* janela, const QString& nomeJanela, ui::GradeEdicao& g)
    {
        if (!g.Modelo() || !g.isVisible() || !g.isEnabled()) return;
        ui::ModeloEdicao& m = *g.Modelo();
        db::Dataset& ds = m.dataset();
        if (!ds.Active()) return;
        int coluna = -1;
        for (int c = 0; c < m.columnCount() && coluna < 0; ++c) {
            const db::Field* f = ds.FindField(m.colunas()[c].campo);
            if (m.colunaDigitavel(c) && f && f->DataType() == db::FieldType::Text
                && !dynamic_cast<ui::DelegadoLista*>(g.itemDelegateForColumn(c)))
                coluna = c;
        }
        if (coluna < 0) return;
        const QString nome = nomeJanela + QStringLiteral(" / ") + nomeFechamento(&g);
        const QString texto = QStringLiteral("TESTE").left(ds.FieldByName(m.colunas()[coluna].campo).Size() > 0
                                                               ? ds.FieldByName(m.colunas()[coluna].campo).Size() : 5);
        for (const bool esc : {false, true}) {
            const int antes = gravadasNoBanco(g);
            if (!novaLinha(janela, g, coluna)) return;
            g.setCurrentIndex(m.index(std::max(0, m.linhaAtual() >= 0 ? m.linhaAtual() : m.rowCount() - 1), coluna));
            digitarNaCelula(g, texto);
            if (QWidget* editor = g.indexWidget(g.currentIndex())) janelateste::tecla(editor, Qt::Key_Return);
            if (ds.state() != db::State::Insert) {
                caso(QStringLiteral("%1 %2: sem linha nova (%3)").arg(nome, esc ? u"Esc" : u"esvaziada", respostas.textos.join(u'|')));
                if (ds.state() != db::State::Browse) ds.Cancel();
                continue;
            }
            respostas.textos.clear();
            if (esc) {
                QWidget* alvo = g.indexWidget(g.currentIndex());
                janelateste::tecla(alvo ? alvo : &g, Qt::Key_Escape);
                if (QWidget* aberto = g.indexWidget(g.currentIndex())) janelateste::tecla(aberto, Qt::Key_Escape);
            } else {
                g.setCurrentIndex(m.index(m.linhaAtual(), coluna));
                digitarNaCelula(g, QStringLiteral("x"));
                if (QWidget* editor = g.indexWidget(g.currentIndex())) {
                    janelateste::tecla(editor, Qt::Key_Backspace);
                    janelateste::tecla(editor, Qt::Key_Return);
                }
            }
            const bool saiu = ds.state() != db::State::Insert || sair(janela, g, coluna, antes);
            if (ds.state() != db::State::Browse) ds.Cancel();
            const int depois = gravadasNoBanco(g);
            ++grades;
            QString r = !saiu ? QStringLiteral("não há como sair da linha") : depois > antes ? QStringLiteral("linha vazia gravada")
                                                                                            : QStringLiteral("descartada");
            caso(QStringLiteral("%1 %2: %3").arg(nome, esc ? u"Esc" : u"esvaziada", r));
            if (depois > antes) achados << nome + (esc ? QStringLiteral(" Esc") : QStringLiteral(" esvaziada"));
        }
    }

    void janela(QWidget* janela, const QString& nome)
    {
        if (!janela) return;
        janela->window()->activateWindow();
        (void)QTest::qWaitForWindowActive(janela->window(), 1000);
        for (ui::GradeEdicao* g : janela->findChildren<ui::GradeEdicao*>()) {
            mostrarPagina(g, janela);
            grade(janela, nome, *g);
        }
    }

    RespostasFechamento respostas;
    QStringList casos, achados;
    int grades = 0;
};

TYPED_TEST_SUITE(LinhasVaziasJanelas, Bancos);

TYPED_TEST(LinhasVaziasJanelas, ANewLineEmptiedOrGivenUpWithEscIsNotStored)
{
    this->cadaJanela([this](QWidget* w, const QString& nome) { this->janela(w, nome); });
    std::printf("[linhas] %d linhas novas deixadas\n", this->grades);
    EXPECT_TRUE(this->achados.isEmpty()) << this->achados.join(u'\n').toStdString();
    EXPECT_GE(this->grades, 8);
}

}

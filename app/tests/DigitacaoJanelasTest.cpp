// Every data-aware box of the window catalogue typed into as a clerk types,
// on both back-ends: each date box takes "14122026" and refuses "31022026",
// each number box takes "12,50" and the largest number its field holds, and
// refuses "1a2b,5", "nan", "inf", one place more than its field keeps, a
// sign where its field takes none and what no field's column holds (sixteen
// digits, 2^53 + 1, the largest a money type holds), the typing staying in
// the box with one message naming the text and the box, and the program
// running on; each list of fixed values completes its first letters and is left
// empty with the message by what none of its items starts with; and every grid
// under a navigator keeps the cell being typed when ✓ is clicked. The boxes,
// lists and grids are found in the windows as they open, so one added later
// joins the table.
#include "AplicacaoTeste.h"
#include "platform/testsupport/Janelas.h"
#include "platform/ui/ControlesDados.h"
#include "platform/ui/Digitacao.h"
#include "platform/ui/GradeEdicao.h"
#include "platform/ui/Mensagens.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The careful clerk's answers, and the refusals of typing among the texts shown.
class Respostas : public aplicacaoteste::RespostasCautelosas {
public:
    QStringList recusas() const
    {
        QStringList r;
        for (const QString& t : textos)
            if (t.endsWith(QStringLiteral("não é uma data válida.")) || t.contains(QStringLiteral("não é um valor válido para"))
                || t.endsWith(QStringLiteral("não é um valor da lista.")))
                r << t;
        return r;
    }
};

enum class Tipo { Data, Valor, Lista };

QString nomeDe(const QWidget* w)
{
    return QString::fromLatin1(w->metaObject()->className()) + u' ' + w->objectName();
}

// Shows the pages of the tab widgets that hold `w`.
void mostrar(QWidget* w, QWidget* janela)
{
    for (QWidget* p = w; p && p != janela; p = p->parentWidget())
        if (auto* pilha = qobject_cast<QStackedWidget*>(p->parentWidget()))
            if (auto* abas = qobject_cast<QTabWidget*>(pilha->parentWidget())) abas->setCurrentWidget(p);
    QApplication::processEvents();
}

template <class B>
class DigitacaoJanelas : public aplicacaoteste::Aplicacao<B> {
protected:
    struct Achado {
        QString janela, controle, problema;
        QString texto() const { return janela + QStringLiteral(" / ") + controle + QStringLiteral(": ") + problema; }
    };

    // The dataset of a box put into edit when the window shows it only
    // (insert when empty); false when the box still takes no typing. The
    // edit started here is undone by `desfazer`.
    bool editavel(ui::ControleDados& c, QWidget* caixa, bool& iniciou)
    {
        iniciou = false;
        const auto somenteLeitura = [caixa] {
            if (auto* l = qobject_cast<QLineEdit*>(caixa)) return l->isReadOnly();
            if (auto* c = qobject_cast<QComboBox*>(caixa); c && c->lineEdit()) return c->lineEdit()->isReadOnly();
            return !caixa->isEnabled();
        };
        if (!somenteLeitura()) return true;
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
        return !somenteLeitura();
    }
    void desfazer(ui::ControleDados& c)
    {
        db::Dataset* ds = c.Fonte() ? c.Fonte()->DataSet() : nullptr;
        if (ds && (ds->state() == db::State::Insert || ds->state() == db::State::Edit)) ds->Cancel();
        if (c.Fonte()) c.Fonte()->Atualizar();
    }

    // Typed over what the box shows.
    void digitar(QWidget* caixa, const QString& texto)
    {
        caixa->setFocus(Qt::TabFocusReason);
        if (auto* l = qobject_cast<QLineEdit*>(caixa)) l->selectAll();
        if (auto* c = qobject_cast<QComboBox*>(caixa); c && c->lineEdit()) c->lineEdit()->selectAll();
        janelateste::digitar(caixa, texto);
    }

    // One box: a value taken by the navigator's way of concluding and by
    // Tab, and a text refused, the typing staying.
    void caixa(QWidget* janela, const QString& nomeJanela, ui::ControleDados& c, QWidget* w, Tipo tipo)
    {
        db::Field* f = c.Campo();
        const QString nome = nomeDe(w) + QStringLiteral(" (") + c.NomeCampo() + u')';
        if (!f || f->ReadOnly || c.SomenteLeitura || f->FieldKind() != db::Field::Kind::Data
            || w->focusPolicy() == Qt::NoFocus)
            return;
        mostrar(w, janela);
        if (!w->isVisibleTo(janela) || !w->isEnabled()) return;
        bool iniciou = false;
        if (!editavel(c, w, iniciou)) {
            semEdicao << nomeJanela + QStringLiteral(" / ") + nome;
            return;
        }
        auto* pendente = dynamic_cast<ui::DigitacaoPendente*>(w);
        if (!pendente) {
            achados.append({nomeJanela, nome, QStringLiteral("não guarda a digitação até ser concluída")});
            desfazer(c);
            return;
        }
        QString bom, mau, mensagem;
        QVariant esperado;
        auto* lista = qobject_cast<QComboBox*>(w);
        switch (tipo) {
        case Tipo::Data:
            // A box masked for a two-digit year takes six digits.
            if (qobject_cast<QLineEdit*>(w)->inputMask().contains(QStringLiteral("/99;"))) {
                bom = QStringLiteral("141226");
                mau = QStringLiteral("310226");
                mensagem = ui::MensagemDataInvalida(QStringLiteral("31/02/26"));
            } else {
                bom = QStringLiteral("14122026");
                mau = QStringLiteral("31022026");
                mensagem = ui::MensagemDataInvalida(mau);
            }
            break;
        case Tipo::Valor:
            bom = f->DataType() == db::FieldType::Integer ? QStringLiteral("12") : QStringLiteral("12,50");
            mau = QStringLiteral("1a2b,5");
            break;
        case Tipo::Lista: {
            const QString item = lista->itemText(lista->count() > 1 ? 1 : 0);
            bom = ui::TextoDeBusca(item).left(3);
            esperado = lista->itemText(ui::LinhaQueComeca(*lista->model(), lista->modelColumn(), bom));
            mau = QStringLiteral("zzq");
            mensagem = ui::MensagemForaDaLista(mau);
            break;
        }
        }
        const auto confere = [&](const char* como) {
            QString lido;
            bool certo = false;
            switch (tipo) {
            case Tipo::Data:
                lido = f->AsDate().toString(QStringLiteral("dd/MM/yyyy"));
                certo = f->AsDate() == QDate(2026, 12, 14);
                break;
            case Tipo::Valor:
                lido = f->AsString();
                certo = f->DataType() == db::FieldType::Integer ? f->AsInteger() == 12
                                                                : qAbs(qAbs(f->AsFloat()) - 12.5) < 1e-9;
                break;
            case Tipo::Lista:
                lido = f->AsString();
                certo = lido == esperado.toString() && lista->currentText() == lido;
                break;
            }
            if (!certo)
                achados.append({nomeJanela, nome, QStringLiteral("\"%1\" digitado e %2 deu \"%3\"").arg(bom, QLatin1String(como), lido)});
        };
        respostas.textos.clear();
        // Taken as the navigator takes it before it acts.
        digitar(w, bom);
        if (!ui::ConcluirDigitacao(janela) || !respostas.recusas().isEmpty())
            achados.append({nomeJanela, nome, QStringLiteral("\"%1\" recusado: %2").arg(bom, respostas.textos.join(u'|'))});
        else
            confere("concluído");
        // Taken by Tab.
        respostas.textos.clear();
        if (f->DataType() != db::FieldType::Date && f->DataType() != db::FieldType::DateTime && tipo != Tipo::Lista)
            f->Clear();
        digitar(w, bom);
        janelateste::tecla(w, Qt::Key_Tab);
        if (pendente->DigitacaoEmCurso() || !respostas.recusas().isEmpty())
            achados.append({nomeJanela, nome, QStringLiteral("\"%1\" e Tab: %2").arg(bom, respostas.textos.join(u'|'))});
        else if (c.Campo() == f)
            confere("Tab");
        // The largest number the field holds is taken whole.
        if (tipo == Tipo::Valor && c.Campo() == f) {
            const formato::CampoNumero dominio = f->Dominio();
            // (A rate's three whole digits, an amount's eleven, a real's fifteen.)
            const QString maior = formato::TextoDoNumero(formato::MaiorValor(dominio)).remove(u'.');
            respostas.textos.clear();
            digitar(w, maior);
            janelateste::tecla(w, Qt::Key_Tab);
            const formato::NumeroDigitado esperado = formato::LerNumeroDigitado(maior, dominio);
            const bool certo = f->DataType() == db::FieldType::Money ? Exact(f->AsCurrency()) == esperado.valor
                               : f->DataType() == db::FieldType::Integer ? Exact(f->AsInteger()) == esperado.valor
                                                                          : f->AsFloat() == esperado.valor.toDouble();
            if (pendente->DigitacaoEmCurso() || !respostas.recusas().isEmpty() || !certo)
                achados.append({nomeJanela, nome, QStringLiteral("o maior \"%1\" deu \"%2\": %3")
                                                      .arg(maior, f->AsString(), respostas.textos.join(u'|'))});
            if (pendente->DigitacaoEmCurso()) janelateste::tecla(w, Qt::Key_Escape);
        }
        // Refused, the typing and the focus stay; Esc gives the field back.
        // A number box also refuses what a double would take, more places
        // than its field keeps, a sign where it takes none, and what no
        // field's column gives back as typed.
        QStringList maus{mau};
        if (tipo == Tipo::Valor) {
            const formato::CampoNumero dominio = f->Dominio();
            maus << QStringLiteral("nan") << QStringLiteral("inf") << QStringLiteral("9999999999999999")
                 << QStringLiteral("999999999999999,99") << QStringLiteral("9007199254740993")
                 << QStringLiteral("922337203685477,58");
            if (dominio.casas >= 0) maus << QStringLiteral("1,") + QString(dominio.casas, u'0') + u'5';
            if (!dominio.comSinal) maus << QStringLiteral("-3");
            if (dominio.tipo != formato::CampoNumero::Tipo::Real) maus << QStringLiteral("922337203685478");
        }
        for (const QString& recusado : maus) {
            if (!c.Campo()) return;
            if (tipo == Tipo::Valor) mensagem = formato::MensagemValorInvalido(recusado, ui::NomeDoCampo(w, *f));
            respostas.textos.clear();
            digitar(w, recusado);
            const bool tomou = ui::ConcluirDigitacao(janela);
            QString texto = lista ? lista->currentText() : qobject_cast<QLineEdit*>(w)->text();
            if (!lista && !qobject_cast<QLineEdit*>(w)->inputMask().isEmpty()) texto.remove(u'/');
            // A list is left empty, never with another of its items.
            const QString fica = lista ? QString() : recusado;
            if (tomou || respostas.textos != QStringList{mensagem} || texto != fica || !w->hasFocus())
                achados.append({nomeJanela, nome,
                                QStringLiteral("\"%1\": %2 mensagens [%3], ficou \"%4\"%5")
                                    .arg(recusado, tomou ? QStringLiteral("tomado,") : QStringLiteral("recusado,"),
                                         respostas.textos.join(u'|'), texto,
                                         w->hasFocus() ? QString() : QStringLiteral(", sem o foco"))});
            janelateste::tecla(w, Qt::Key_Escape);
            if (pendente->DigitacaoEmCurso()) achados.append({nomeJanela, nome, QStringLiteral("Esc não desfaz a digitação")});
        }
        ++caixasTestadas;
        if (iniciou) desfazer(c);
    }

    void caixas(QWidget* janela, const QString& nome)
    {
        for (ui::DBEdit* e : janela->findChildren<ui::DBEdit*>()) {
            db::Field* f = e->Campo();
            if (!f) continue;
            switch (f->DataType()) {
            case db::FieldType::Date:
            case db::FieldType::DateTime: caixa(janela, nome, *e, e, Tipo::Data); break;
            case db::FieldType::Money:
            case db::FieldType::Float:
            case db::FieldType::Integer: caixa(janela, nome, *e, e, Tipo::Valor); break;
            default: break;
            }
        }
        for (ui::DBComboBox* l : janela->findChildren<ui::DBComboBox*>())
            if (l->ComoEntra() == ui::DBComboBox::Entrada::CompletaNaLista) caixa(janela, nome, *l, l, Tipo::Lista);
    }

    // A grid under a navigator: a new row, a cell typed, ✓ clicked while its
    // editor is still open.
    void grade(const QString& nomeJanela, ui::GradeEdicao& g, QToolButton* incluir, QToolButton* gravar)
    {
        if (!g.Modelo()) return;
        ui::ModeloEdicao& m = *g.Modelo();
        db::Dataset& ds = m.dataset();
        if (!incluir || !gravar || !ds.Active() || !g.isVisible()) return;
        const QString nome = nomeDe(&g);
        if (ds.state() != db::State::Browse) ds.Cancel();
        QTest::mouseClick(incluir, Qt::LeftButton);
        if (ds.state() != db::State::Insert) {
            semEdicao << nomeJanela + QStringLiteral(" / ") + nome;
            return;
        }
        int coluna = -1;
        for (int c = 0; c < m.columnCount() && coluna < 0; ++c) {
            const db::Field* f = ds.FindField(m.colunas()[c].campo);
            if (m.colunaDigitavel(c) && f && f->DataType() == db::FieldType::Text) coluna = c;
        }
        if (coluna < 0) {
            ds.Cancel();
            return;
        }
        const db::Field& f = ds.FieldByName(m.colunas()[coluna].campo);
        QString texto = QStringLiteral("TESTE").left(f.Size() > 0 ? f.Size() : 5);
        // A column of fixed values (states) takes one of them.
        if (auto* lista = dynamic_cast<ui::DelegadoLista*>(g.itemDelegateForColumn(coluna))) {
            std::unique_ptr<QWidget> editor(lista->createEditor(nullptr, {}, m.index(0, coluna)));
            if (auto* itens = qobject_cast<QComboBox*>(editor.get()); itens && itens->count() > 0)
                texto = itens->itemText(itens->count() - 1);
        }
        g.setFocus();
        g.setCurrentIndex(m.index(m.linhaAtual(), coluna));
        for (QChar c : texto) {
            QWidget* alvo = g.indexWidget(g.currentIndex());
            janelateste::tecla(alvo ? alvo : &g, 0, Qt::NoModifier, QString(c));
        }
        if (!g.indexWidget(g.currentIndex())) achados.append({nomeJanela, nome, QStringLiteral("a célula não abriu para digitar")});
        QTest::mouseClick(gravar, Qt::LeftButton);
        const QString ficou = ds.FieldByName(f.FieldName()).AsString();
        if (ficou.compare(texto, Qt::CaseInsensitive) != 0)
            achados.append({nomeJanela, nome, QStringLiteral("✓ com \"%1\" na célula %2 guardou \"%3\" (%4)")
                                                  .arg(texto, f.FieldName(), ficou, respostas.textos.join(u'|'))});
        if (ds.state() != db::State::Browse) ds.Cancel();
        numeros(nomeJanela, g, incluir);
        ++gradesTestadas;
    }

    // Each number column of a new row refuses what is no number for it: the
    // message said once, the cell's editor open with the typing. Another
    // window taking the focus before Enter (a message box, another program)
    // says nothing and leaves the typing as it is.
    void numeros(const QString& nomeJanela, ui::GradeEdicao& g, QToolButton* incluir)
    {
        ui::ModeloEdicao& m = *g.Modelo();
        db::Dataset& ds = m.dataset();
        for (int c = 0; c < m.columnCount(); ++c) {
            const db::Field* f = ds.FindField(m.colunas()[c].campo);
            if (!f || (f->DataType() != db::FieldType::Money && f->DataType() != db::FieldType::Float)) continue;
            const formato::CampoNumero dominio = f->Dominio();
            QStringList maus{QStringLiteral("nan"), QStringLiteral("5,5a"), QStringLiteral("9999999999999999"),
                             QStringLiteral("922337203685477,58")};
            if (dominio.casas >= 0) maus << QStringLiteral("1,") + QString(dominio.casas, u'0') + u'5';
            if (!dominio.comSinal) maus << QStringLiteral("-3");
            if (dominio.tipo != formato::CampoNumero::Tipo::Real) maus << QStringLiteral("922337203685478");
            for (const QString& mau : maus) {
                if (ds.state() != db::State::Insert) QTest::mouseClick(incluir, Qt::LeftButton);
                if (ds.state() != db::State::Insert || !m.colunaDigitavel(c)) break;
                respostas.textos.clear();
                g.setFocus();
                g.setCurrentIndex(m.index(m.linhaAtual(), c));
                for (QChar ch : mau) {
                    QWidget* alvo = g.indexWidget(g.currentIndex());
                    janelateste::tecla(alvo ? alvo : &g, 0, Qt::NoModifier, QString(ch));
                }
                if (!g.indexWidget(g.currentIndex())) {
                    achados.append({nomeJanela, nomeDe(&g), QStringLiteral("a célula %1 não abriu para digitar").arg(f->FieldName())});
                    break;
                }
                outra.show();
                outra.activateWindow();
                (void)QTest::qWaitForWindowActive(&outra);
                g.window()->activateWindow();
                (void)QTest::qWaitForWindowActive(g.window());
                QWidget* editor = g.indexWidget(g.currentIndex());
                if (!editor || !respostas.textos.isEmpty()) {
                    achados.append({nomeJanela, nomeDe(&g), QStringLiteral("\"%1\" na célula %2, outra janela com o foco: [%3]%4")
                                                                .arg(mau, f->FieldName(), respostas.textos.join(u'|'),
                                                                     editor ? QString() : QStringLiteral(", editor fechado"))});
                    if (!editor) break;
                }
                respostas.textos.clear();
                janelateste::tecla(editor, Qt::Key_Return);
                QTest::qWait(10);
                // (A grid that types in capitals names the text as it shows it.)
                if (!g.indexWidget(g.currentIndex()) || respostas.textos.size() != 1
                    || respostas.textos[0].compare(formato::MensagemValorInvalido(mau, m.colunas()[c].titulo), Qt::CaseInsensitive) != 0)
                    achados.append({nomeJanela, nomeDe(&g), QStringLiteral("\"%1\" na célula %2: [%3]")
                                                                .arg(mau, f->FieldName(), respostas.textos.join(u'|'))});
                if (QWidget* aberto = g.indexWidget(g.currentIndex())) janelateste::tecla(aberto, Qt::Key_Escape);
                if (ds.state() != db::State::Browse) ds.Cancel();
            }
        }
        outra.hide();
    }

    void grades(QWidget* janela, const QString& nome)
    {
        QSet<ui::GradeEdicao*> feitas;
        for (ui::Navegador* n : janela->findChildren<ui::Navegador*>()) {
            feitas.insert(&n->Grade());
            grade(nome, n->Grade(), n->findChild<QToolButton*>(QStringLiteral("Incluir")),
                  n->findChild<QToolButton*>(QStringLiteral("Gravar")));
        }
        // A grid whose dataset a data-aware navigator drives.
        for (ui::GradeEdicao* g : janela->findChildren<ui::GradeEdicao*>()) {
            if (feitas.contains(g) || !g->Modelo()) continue;
            for (ui::DBNavigator* n : janela->findChildren<ui::DBNavigator*>())
                if (n->Fonte() && n->Fonte()->DataSet() == &g->Modelo()->dataset() && n->BotaoDe(ui::DBNavigator::Incluir)
                    && n->BotaoDe(ui::DBNavigator::Gravar)) {
                    grade(nome, *g, n->BotaoDe(ui::DBNavigator::Incluir), n->BotaoDe(ui::DBNavigator::Gravar));
                    break;
                }
        }
    }

    void testar(QWidget* janela, const QString& nome)
    {
        if (!janela) return;
        janela->window()->activateWindow();
        (void)QTest::qWaitForWindowActive(janela->window(), 1000);
        caixas(janela, nome);
        grades(janela, nome);
    }

    Respostas respostas;
    QWidget outra;   // another window taking the focus
    QList<Achado> achados;
    QStringList semEdicao;
    int caixasTestadas = 0, gradesTestadas = 0;
};

using Bancos = ::testing::Types<bancoteste::SQLite, bancoteste::Firebird>;
TYPED_TEST_SUITE(DigitacaoJanelas, Bancos);

TYPED_TEST(DigitacaoJanelas, EveryDateAmountAndListBoxAndEveryNavigatorGridTakesWhatIsTyped)
{
    this->cadaJanela([this](QWidget* w, const QString& nome) { this->testar(w, nome); });
    QStringList linhas;
    for (const auto& a : this->achados) linhas << a.texto();
    EXPECT_TRUE(linhas.isEmpty()) << linhas.size() << " achados:\n" << linhas.join(u'\n').toStdString();
    std::printf("[digitação] %d caixas e %d grades em %lld janelas; sem edição: %s\n", this->caixasTestadas,
                this->gradesTestadas, qlonglong(this->abertas.size()), this->semEdicao.join(QStringLiteral("; ")).toUtf8().constData());
    // The table is not empty (a sweep of nothing proves nothing).
    EXPECT_GE(this->caixasTestadas, 40);
    EXPECT_GE(this->gradesTestadas, 8);
}

}

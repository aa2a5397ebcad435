// The freight document window as the clerk types in it, on every back-end:
// the carried NF-e corrected with Enter and Tab and posted once per row,
// Ctrl+Delete, two documents in a row (one whose CT-e was authorised, one
// open), a document of an earlier day without the right, a document whose
// título is at the bank, the issuer's state and tax number, and a second
// workstation that authorises, re-posts or deletes under the clerk's eyes.
// Screenshots (PRADOMERIS_CAPTURA, scripts/capturas.sh) at 1366x768.
#include "BancoVendas.h"

#include "core/AjustesInstalacao.h"
#include "core/Comandos.h"
#include "core/Rotinas.h"
#include "platform/testsupport/Janelas.h"
#include "platform/testsupport/RespostasRoteirizadas.h"
#include "platform/ui/ControlesDados.h"
#include "platform/ui/GradeEdicao.h"
#include "sales/FreightPosting.h"
#include "sales/Parcelas.h"
#include "sales/UVendas2.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace conhecimentofechadojanela {

// An NF-e access key of model 55 with its check digit.
QString chaveNFe(int numero)
{
    const QString k = QStringLiteral("3526011234567800019955001") + QStringLiteral("%1").arg(numero, 9, 10, QLatin1Char('0'))
        + QStringLiteral("100000000");
    return k + Modulo11(k);
}

template <class B>
class ConhecimentoFechadoJanela : public NosBancos<B> {
protected:
    void SetUp() override
    {
        NosBancos<B>::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        auto ins = [this](const char* t, const QVariantMap& v) { this->inserir(QString::fromLatin1(t), v); };
        ins("Cad_Empresa", {{"RazaoSocial", "TRANSPORTES TESTE"}, {"UF", "SP"}, {"CTE", 200}});
        ins("Cad_Clientes", {{"Cliente", "00007"}, {"Nome", "CLIENTE SETE"}, {"Fantasia", "SETE"}, {"UF", "SP"},
                             {"Portador", "03"}});
        ins("Cad_Faturadores", {{"Faturador", "03"}, {"Descricao", "30/60/90"}, {"Prazo01", 30.0}, {"Prazo02", 60.0},
                                {"Prazo03", 90.0}});
        ins("Cad_Produtos", {{"Produto", "S1"}, {"Descricao", "Frete"}, {"Servico", "T"}});
        respostas.padrao(ui::Botao::Sim);
    }
    void TearDown() override
    {
        if (w && w->TVendas.Active() && w->TVendas.state() != db::State::Browse) w->BBCancelarClick();
        w.reset();
        NosBancos<B>::TearDown();
    }

public:
    // Freight by weight: NF-e of 2.000 kg and 1.500 kg at 0,40 a kg and 0,40
    // of other costs (1.400,40), ICMS 12 %, three instalments; issued on
    // `emissao`, numbered `numero`.
    void documento(const QString& chave, const QString& numero, const QDate& emissao, int primeiraNota)
    {
        this->exec(QStringLiteral("INSERT INTO Vendas (Chave, Documento, Cliente, Remetente, FretePorConta, TpRecebimento, "
                                  "UF, Emissao, ICMS, Outros, ValorNF, ER, Impresso, Devolucao, Observacoes) "
                                  "VALUES (?, ?, '00007', '00007', 'Remetente', '03', 'T', ?, 12, 0.40, 0, 'F', 'F', 'F', "
                                  "'inicial')"),
                   {chave, numero, db::sql::toDb(this->d.backend(), db::FieldType::DateTime, QDateTime(emissao, QTime(0, 0)))});
        this->exec(QStringLiteral("INSERT INTO Estoque (Chave1, Tipo, Produto, Quantidade, PCadastro, Semana, Unidade, "
                                  "Cancelado) VALUES (?, 'Saída2', 'S1', -1, 0.40, 0, 7, 'F')"),
                   {chave});
        nota(chave, primeiraNota, 2000, 10000);
        nota(chave, primeiraNota + 1, 1500, 5000);
        sales::GravarLancamento(this->d, chave);
    }
    void nota(const QString& chave, int numero, double peso, double valor)
    {
        this->exec(QStringLiteral("INSERT INTO NFVenda (Chave, NF, Peso, Valor, UFEmitente, CNPJEmitente) "
                                  "VALUES (?, ?, ?, ?, 'SP', '12345678000195')"),
                   {chave, chaveNFe(numero), peso, valor});
    }
    void autorizar(const QString& chave, db::Database& banco)
    {
        db::sql::exec(banco,
                      QStringLiteral("UPDATE Vendas SET ER = 'T', Impresso = 'T', Selo = '135260000012345', "
                                     "ReciboNfe = '351000000054321', DataHoraNfe = '01/03/2026 10:00' WHERE Chave = ?"),
                      {chave});
    }

    // The window at the size it has on a 1366x768 screen, on document `chave`.
    void abrir(const QString& chave)
    {
        w = std::make_unique<TFVendas2>(this->d);
        w->resize(1013, 700);
        ASSERT_TRUE(janelateste::Abrir(*w));
        mostrar(chave);
    }
    void mostrar(const QString& chave)
    {
        ASSERT_TRUE(w->TVendas.Locate(QStringLiteral("Chave"), chave));
        w->AfterScroll();
        QCoreApplication::processEvents();
    }
    ui::GradeEdicao* notas() { return w->DBGNotas(); }
    // The cursor on a cell of the NF-e grid, as a click puts it.
    void celula(int linha, int coluna)
    {
        notas()->setFocus(Qt::MouseFocusReason);
        notas()->setCurrentIndex(notas()->model()->index(linha, coluna));
    }
    // Typed into the current cell (the key opens its editor), then `fim`.
    void digitarNaNota(const QString& texto, int fim = Qt::Key_Return)
    {
        for (QChar c : texto) {
            QWidget* alvo = notas()->indexWidget(notas()->currentIndex());
            janelateste::tecla(alvo ? alvo : notas(), 0, Qt::NoModifier, QString(c));
        }
        QWidget* alvo = notas()->indexWidget(notas()->currentIndex());
        janelateste::tecla(alvo ? alvo : notas(), fim);
    }
    // The focus leaves the grid for the observations box.
    void sairDaGrade()
    {
        w->Controle(QStringLiteral("DBEObservacoes"))->setFocus(Qt::MouseFocusReason);
        QTest::qWait(10);
        QCoreApplication::processEvents();
    }
    void ctrlDelete(QWidget* grade) { janelateste::tecla(grade, Qt::Key_Delete, Qt::ControlModifier); }

    // The NF-e rows the window writes: each one in one transaction with the
    // posting of its document.
    void contarPostagens()
    {
        for (db::Dataset::Event* evento : {&w->TNFVenda.AfterPost, &w->TNFVenda.AfterDelete})
            *evento = [this, anterior = *evento](db::Dataset& ds) {
                ++postagens;
                if (anterior) anterior(ds);
            };
    }
    int postagens = 0;
    QStringList parcelas(const QString& chave)
    {
        QStringList r;
        db::sql::Statement st = db::sql::exec(
            this->d, QStringLiteral("SELECT Valor FROM CAReceber WHERE Chave = ? ORDER BY Vencimento"), {chave});
        while (st->next())
            r << Currency::fromRaw(db::sql::fromDb(this->d.backend(), db::FieldType::Money, st->value(0)).toLongLong())
                     .toPlainString(2);
        return r;
    }
    Currency dinheiro(const char* coluna, const QString& chave)
    {
        const QVariant v = this->valor(QStringLiteral("SELECT %1 FROM Vendas WHERE Chave = ?").arg(QLatin1String(coluna)), {chave});
        return Currency::fromRaw(db::sql::fromDb(this->d.backend(), db::FieldType::Money, v).toLongLong());
    }
    Currency preco(const QString& chave)
    {
        const QVariant v = this->valor(QStringLiteral("SELECT Preco FROM Estoque WHERE Chave1 = ?"), {chave});
        return Currency::fromRaw(db::sql::fromDb(this->d.backend(), db::FieldType::Money, v).toLongLong());
    }
    QStringList retrato()
    {
        return RetratoDasLinhas(
            this->d,
            {"SELECT Chave, Documento, ValorNF, Pedido, FretePeso, ICMSubstValor, Outros, Observacoes, TpRecebimento, "
             "Emissao, Impresso FROM Vendas ORDER BY Chave",
             "SELECT Chave2, Chave, NF, Peso, Valor, UFEmitente, CNPJEmitente FROM NFVenda ORDER BY Chave2",
             "SELECT Chave2, Chave1, Preco, Semana, PCadastro, Unidade FROM Estoque ORDER BY Chave2",
             "SELECT Chave2, Chave, Documento, Valor, Vencimento, Cheque, PP FROM CAReceber ORDER BY Chave2"});
    }

    // The header's boxes bound to a column of the document or of its stock
    // row, by name: those the rule of a closed document keeps, and the rest.
    void caixasDoCabecalho(QStringList& guardadas, QStringList& livres)
    {
        guardadas.clear();
        livres.clear();
        for (QWidget* c : w->template findChildren<QWidget*>()) {
            auto* dados = dynamic_cast<ui::ControleDados*>(c);
            if (!dados || dados->NomeCampo().isEmpty() || !dados->Fonte() || !dados->Campo()) continue;
            if (dados->Campo()->FieldKind() != db::Field::Kind::Data || c->objectName() == u"DBCBER"
                || c->objectName() == u"DBCBImpresso" || !c->isVisible())
                continue;
            const bool estoque = dados->Fonte()->DataSet() == &w->TEstoque;
            if (!estoque && dados->Fonte()->DataSet() != &w->TVendas) continue;
            (sales::ColunaDoConhecimentoFechado(estoque ? QStringLiteral("Estoque") : QStringLiteral("Vendas"), dados->NomeCampo())
                 ? guardadas
                 : livres)
                << c->objectName();
        }
        guardadas.sort();
        livres.sort();
    }
    // The names of the boxes among `nomes` not greyed; while the document
    // is edited, those that also take the clerk's typing.
    QStringList habilitadas(const QStringList& nomes)
    {
        const bool editando = w->TVendas.state() != db::State::Browse;
        QStringList r;
        for (const QString& n : nomes) {
            QWidget* c = w->Controle(n);
            const auto* e = qobject_cast<QLineEdit*>(c);
            if (c && c->isEnabled() && !(editando && e && e->isReadOnly())) r << n;
        }
        return r;
    }
    void clicar(const QString& nome)
    {
        auto* b = qobject_cast<QToolButton*>(w->Controle(nome));
        ASSERT_TRUE(b) << nome.toStdString();
        QTest::mouseClick(b, Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    // A button of the navigation bar, by its hint.
    void navegar(const QString& dica)
    {
        for (QToolButton* b : w->Controle(QStringLiteral("DBNNavVendas"))->template findChildren<QToolButton*>())
            if (b->toolTip() == dica) {
                QTest::mouseClick(b, Qt::LeftButton);
                QCoreApplication::processEvents();
                return;
            }
        ADD_FAILURE() << dica.toStdString();
    }
    // Typed into a box over what it shows (a click on it, its text selected).
    void digitarNaCaixa(const QString& nome, const QString& texto)
    {
        auto* e = qobject_cast<QLineEdit*>(w->Controle(nome));
        ASSERT_TRUE(e) << nome.toStdString();
        e->setFocus(Qt::MouseFocusReason);
        e->selectAll();
        janelateste::digitar(e, texto);
        QCoreApplication::processEvents();
    }

    std::unique_ptr<TFVendas2> w;
    RespostasRoteirizadas respostas;
};
TYPED_TEST_SUITE(ConhecimentoFechadoJanela, Bancos);

// An NF-e's weight and value typed over with Enter, Tab to leave the row:
// the document is posted once for the row, and not again as the clerk
// leaves the grid; the freight, its ICMS and the instalments follow
// (1.400,40 -> 1.000,40; 168,05 -> 120,05; 3 x 466,80 -> 333,47 + 333,47 + 333,46).
TYPED_TEST(ConhecimentoFechadoJanela, UmaLinhaCorrigidaLancaODocumentoUmaVez)
{
    const QString k = QStringLiteral("00001");
    this->documento(k, QStringLiteral("000123"), QDate::currentDate(), 1);
    EXPECT_EQ(this->parcelas(k), (QStringList{"466.80", "466.80", "466.80"}));
    this->abrir(k);
    this->contarPostagens();
    const QStringList antes = this->retrato();
    this->celula(1, 1);                               // weight of the second NF-e
    this->digitarNaNota(QStringLiteral("500"));       // Enter: on to its value
    this->digitarNaNota(QStringLiteral("5.000,00"), Qt::Key_Tab);
    EXPECT_EQ(this->postagens, 0);                    // nothing posted while the row is typed
    EXPECT_EQ(this->retrato(), antes);
    this->celula(0, 1);                               // the clerk goes back up a row
    EXPECT_EQ(this->postagens, 1);                    // one posting for the row
    const QStringList lancado = this->retrato();
    this->sairDaGrade();
    EXPECT_EQ(this->postagens, 1);                    // leaving the grid posts nothing more
    EXPECT_EQ(this->retrato(), lancado);
    EXPECT_TRUE(this->respostas.textos().isEmpty()) << this->respostas.textos().join(u" / ").toStdString();
    EXPECT_EQ(this->dinheiro("ICMSubstValor", k).rounded(2), Currency::fromCents(12005));
    EXPECT_EQ(this->preco(k), Currency::fromCents(100040));
    EXPECT_EQ(this->parcelas(k), (QStringList{"333.47", "333.47", "333.46"}));
    EXPECT_EQ(qobject_cast<QLineEdit*>(this->w->Controle(QStringLiteral("DBETotalFrete")))->text(), QStringLiteral("1000,40"));
    janelateste::Foto(*this->w, QStringLiteral("conhecimento-nfe-corrigida"));

    // Ctrl+Delete on the first row: one posting, the freight of the other alone.
    this->celula(0, 0);
    this->ctrlDelete(this->notas());
    EXPECT_EQ(this->postagens, 2);
    EXPECT_EQ(this->parcelas(k), (QStringList{"66.80", "66.80", "66.80"}));   // 500 kg x 0,40 + 0,40
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM NFVenda WHERE Chave = ?"), {k}), 1);
}

// Two documents in a row: the first's CT-e was authorised, the second is
// open. On the first the NF-e grid takes no typing, Ctrl+Delete says why,
// the amounts are shown, not typed; its instalments take the slip mark and
// nothing else; its observations are still corrected. The second is
// corrected as ever.
TYPED_TEST(ConhecimentoFechadoJanela, UmAutorizadoEOutroAbertoEmSeguida)
{
    const QString a = QStringLiteral("00001"), b = QStringLiteral("00002");
    this->documento(a, QStringLiteral("000123"), QDate::currentDate(), 1);
    this->documento(b, QStringLiteral("000124"), QDate::currentDate(), 11);
    this->autorizar(a, this->d);
    this->abrir(a);
    const QStringList antes = this->retrato();

    // The NF-e grid: a key typed opens nothing, a row is not deleted.
    this->celula(1, 1);
    this->digitarNaNota(QStringLiteral("500"));
    this->sairDaGrade();
    EXPECT_EQ(this->retrato(), antes);
    this->celula(1, 0);
    this->respostas.limpar();
    this->ctrlDelete(this->notas());
    EXPECT_EQ(this->respostas.textos(), QStringList{sales::MensagemCTeAutorizado});
    EXPECT_EQ(this->retrato(), antes);

    // The instalments: Ctrl+Delete says why; the value cell is shown only;
    // "T" in the slip mark is stored.
    auto* car = qobject_cast<QTableView*>(this->w->DBGCAR());
    ASSERT_TRUE(car);
    car->setFocus(Qt::MouseFocusReason);
    car->setCurrentIndex(car->model()->index(0, 5));
    EXPECT_FALSE(car->model()->flags(car->currentIndex()) & Qt::ItemIsEditable);
    this->respostas.limpar();
    this->ctrlDelete(car);
    EXPECT_EQ(this->respostas.textos(), QStringList{sales::MensagemCTeAutorizado});
    car->setCurrentIndex(car->model()->index(0, 2));
    QTest::keyClick(car, 'T');
    QWidget* editor = nullptr;
    for (QLineEdit* e : car->viewport()->template findChildren<QLineEdit*>())
        if (e->isVisible()) editor = e;
    QTest::keyClick(editor ? editor : static_cast<QWidget*>(car), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM CAReceber WHERE Chave = ? AND PP = 'T'"), {a}), 1);

    // "Alterar": the freight boxes are shown only; the observations are typed and stored.
    ASSERT_TRUE(this->w->BBAlterarClick());
    auto* outros = qobject_cast<QLineEdit*>(this->w->Controle(QStringLiteral("DBEOutros")));
    auto* peso = qobject_cast<QLineEdit*>(this->w->Controle(QStringLiteral("DBEFPeso")));
    auto* obs = qobject_cast<QLineEdit*>(this->w->Controle(QStringLiteral("DBEObservacoes")));
    ASSERT_TRUE(outros && peso && obs);
    EXPECT_TRUE(outros->isReadOnly());
    EXPECT_TRUE(peso->isReadOnly());
    EXPECT_FALSE(obs->isReadOnly());
    janelateste::Foto(*this->w, QStringLiteral("conhecimento-cte-autorizado"));
    obs->setFocus();
    obs->selectAll();
    janelateste::digitar(obs, QStringLiteral("entregar pela manhã"));
    this->respostas.limpar();
    auto* gravar = qobject_cast<QToolButton*>(this->w->Controle(QStringLiteral("DBNavigator3Post")));
    ASSERT_TRUE(gravar);
    QTest::mouseClick(gravar, Qt::LeftButton);
    EXPECT_EQ(this->w->TVendas.state(), db::State::Browse) << this->respostas.textos().join(u" / ").toStdString();
    EXPECT_TRUE(this->respostas.textos().isEmpty()) << this->respostas.textos().join(u" / ").toStdString();
    EXPECT_EQ(this->valor(QStringLiteral("SELECT Observacoes FROM Vendas WHERE Chave = ?"), {a}).toString(),
              QStringLiteral("entregar pela manhã"));
    EXPECT_EQ(this->parcelas(a), (QStringList{"466.80", "466.80", "466.80"}));

    // The next document, open: its grid and boxes take typing again.
    this->mostrar(b);
    ASSERT_TRUE(this->w->BBAlterarClick());
    EXPECT_FALSE(outros->isReadOnly());
    EXPECT_FALSE(peso->isReadOnly());
    this->w->BBCancelarClick();
    this->contarPostagens();
    this->celula(1, 1);
    this->digitarNaNota(QStringLiteral("500"), Qt::Key_Tab);
    this->sairDaGrade();
    EXPECT_EQ(this->postagens, 1);
    EXPECT_EQ(this->parcelas(b), (QStringList{"333.47", "333.47", "333.46"}));
    EXPECT_EQ(this->parcelas(a), (QStringList{"466.80", "466.80", "466.80"}));
    janelateste::Foto(*this->w, QStringLiteral("conhecimento-aberto-em-seguida"));
}

// A document of yesterday, a clerk without the right to change documents
// of earlier days: "Alterar" is refused, and so is every way around it
// through the grids.
TYPED_TEST(ConhecimentoFechadoJanela, OntemSemDireitoNadaMudaPelasGrades)
{
    const QString k = QStringLiteral("00001");
    this->documento(k, QStringLiteral("000123"), QDate::currentDate().addDays(-1), 1);
    this->semDireito << direitos::Coluna(sales::DireitoDocumentoPassado);
    this->abrir(k);
    const QStringList antes = this->retrato();
    EXPECT_FALSE(this->w->BBAlterarClick());
    EXPECT_EQ(this->respostas.ultimo(), direitos::MensagemSemPermissao);
    this->celula(1, 1);
    this->digitarNaNota(QStringLiteral("500"), Qt::Key_Tab);
    this->sairDaGrade();
    this->respostas.limpar();
    this->celula(1, 0);
    this->ctrlDelete(this->notas());
    EXPECT_EQ(this->respostas.textos(), QStringList{direitos::MensagemSemPermissao});
    EXPECT_FALSE(this->w->DBGCAR()->Editavel());
    this->respostas.limpar();
    this->ctrlDelete(this->w->DBGCAR());
    EXPECT_EQ(this->respostas.textos(), QStringList{direitos::MensagemSemPermissao});
    EXPECT_EQ(this->retrato(), antes);
}

// A título at the bank: a value that would re-price the document is refused
// once, as the row is left, naming the título; nothing is stored and the
// grid shows the row as stored; document, stock row and títulos keep one
// total. A correction that moves no figure (the issuer's registration) is stored.
TYPED_TEST(ConhecimentoFechadoJanela, TituloNoBancoUmaMensagemENadaMuda)
{
    const QString k = QStringLiteral("00001");
    this->documento(k, QStringLiteral("000123"), QDate::currentDate(), 1);
    this->exec(QStringLiteral("UPDATE CAReceber SET NossoNumero = '0001234', Cobranca = ? WHERE Documento = '000123P1/3'"),
               {db::sql::toDb(this->d.backend(), db::FieldType::Date, QDate::currentDate())});
    this->abrir(k);
    const QStringList antes = this->retrato();
    this->celula(1, 1);
    this->digitarNaNota(QStringLiteral("1.600"), Qt::Key_Tab);
    this->celula(0, 1);
    this->sairDaGrade();
    EXPECT_EQ(this->respostas.textos(),
              QStringList{QStringLiteral("Os valores do conhecimento não podem ser alterados: o título 000123P1/3 foi "
                                         "enviado ao banco.")});
    EXPECT_EQ(this->retrato(), antes);
    EXPECT_EQ(this->notas()->model()->data(this->notas()->model()->index(1, 1)).toString(), QStringLiteral("1500,00"));
    EXPECT_EQ(this->preco(k), Currency::fromCents(140040));
    EXPECT_EQ(this->parcelas(k), (QStringList{"466.80", "466.80", "466.80"}));

    this->respostas.limpar();
    this->celula(1, 5);
    this->digitarNaNota(QStringLiteral("110042490114"), Qt::Key_Tab);
    this->sairDaGrade();
    EXPECT_TRUE(this->respostas.textos().isEmpty()) << this->respostas.textos().join(u" / ").toStdString();
    EXPECT_EQ(this->valor(QStringLiteral("SELECT InscricaoEmitente FROM NFVenda WHERE NF = ?"), {chaveNFe(2)}).toString(),
              QStringLiteral("110042490114"));
    EXPECT_EQ(this->parcelas(k), (QStringList{"466.80", "466.80", "466.80"}));
}

// The issuer's state and tax number: what is none is refused in its cell,
// the clerk stays on it; a state typed in small letters and a tax number
// typed with its mask are stored as the rows keep them.
TYPED_TEST(ConhecimentoFechadoJanela, UFECNPJDoEmitente)
{
    const QString k = QStringLiteral("00001");
    this->documento(k, QStringLiteral("000123"), QDate::currentDate(), 1);
    this->abrir(k);
    const QStringList antes = this->retrato();
    const struct {
        int coluna;
        const char* texto;
        const char* mensagem;
    } recusados[] = {
        {3, "50", "\"50\" não é a UF de um estado"},
        {3, "EX", "\"EX\" não é a UF de um estado"},
        {4, "1.000,555", "CPF/CNPJ inválido: \"1.000,555\""},
        {4, "12345678000199", "CPF/CNPJ inválido: \"12345678000199\""},
    };
    for (const auto& r : recusados) {
        SCOPED_TRACE(r.texto);
        this->respostas.limpar();
        this->celula(1, r.coluna);
        this->digitarNaNota(QString::fromUtf8(r.texto));
        ASSERT_EQ(this->respostas.textos().size(), 1) << this->respostas.textos().join(u" / ").toStdString();
        EXPECT_TRUE(this->respostas.ultimo().contains(QString::fromUtf8(r.mensagem))) << this->respostas.ultimo().toStdString();
        EXPECT_EQ(this->notas()->currentIndex().column(), r.coluna);   // the clerk stays on the cell
        this->notas()->DescartarEdicao();
        this->sairDaGrade();
        EXPECT_EQ(this->retrato(), antes);
    }
    this->respostas.limpar();
    this->celula(1, 3);
    this->digitarNaNota(QStringLiteral("mg"));
    this->digitarNaNota(QStringLiteral("98.765.432/0001-98"), Qt::Key_Tab);
    this->sairDaGrade();
    EXPECT_TRUE(this->respostas.textos().isEmpty()) << this->respostas.textos().join(u" / ").toStdString();
    EXPECT_EQ(this->valor(QStringLiteral("SELECT UFEmitente FROM NFVenda WHERE NF = ?"), {chaveNFe(2)}).toString(),
              QStringLiteral("MG"));
    EXPECT_EQ(this->valor(QStringLiteral("SELECT CNPJEmitente FROM NFVenda WHERE NF = ?"), {chaveNFe(2)}).toString(),
              QStringLiteral("98765432000198"));
    // The writer refuses what a window lets through.
    EXPECT_FALSE(sales::RecusaValorDaNota(QStringLiteral("UFEmitente"), QStringLiteral("50")).isEmpty());
    EXPECT_FALSE(sales::RecusaValorDaNota(QStringLiteral("CNPJEmitente"), QStringLiteral("1.000,555")).isEmpty());
    try {
        db::sql::Statement st = db::sql::exec(this->d, QStringLiteral("SELECT Chave2 FROM NFVenda WHERE NF = ?"), {chaveNFe(2)});
        ASSERT_TRUE(st->next());
        const qint64 id = st->value(0).toLongLong();
        st->finish();
        sales::TabelaNotasConhecimento t(this->d);
        t.Open();
        ASSERT_TRUE(t.Locate(QStringLiteral("Chave2"), id));
        t.Edit();
        t.FieldByName(QStringLiteral("UFEmitente")).SetAsString(QStringLiteral("50"));
        t.Post();
        ADD_FAILURE() << "gravado";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.mensagem().contains(u"\"50\" não é a UF de um estado"));
    }
    EXPECT_EQ(this->valor(QStringLiteral("SELECT UFEmitente FROM NFVenda WHERE NF = ?"), {chaveNFe(2)}).toString(),
              QStringLiteral("MG"));
}

// Another workstation on the same document: it authorises the CT-e while
// the clerk corrects a row (refused as he leaves it, once, and the grid
// shows what is stored); it posts the document again, replacing its
// instalments, before the clerk types a cheque; it deletes the NF-e row the
// clerk then types into. After «O registro não existe mais…» the grids
// show what is stored, as after the other workstation's change is found.
TYPED_TEST(ConhecimentoFechadoJanela, DuasEstacoes)
{
    auto outraEstacao = bancoteste::OutraEstacao(this->d);
    ASSERT_TRUE(outraEstacao);
    db::Database& outra = *outraEstacao;
    const QString k = QStringLiteral("00001");
    this->documento(k, QStringLiteral("000123"), QDate::currentDate(), 1);
    this->abrir(k);

    // Authorised meanwhile.
    this->celula(1, 1);
    this->digitarNaNota(QStringLiteral("500"), Qt::Key_Tab);
    this->autorizar(k, outra);
    const QStringList antes = this->retrato();
    this->celula(0, 1);
    this->sairDaGrade();
    EXPECT_EQ(this->respostas.textos(), QStringList{sales::MensagemCTeAutorizado});
    EXPECT_EQ(this->retrato(), antes);
    EXPECT_EQ(this->notas()->model()->data(this->notas()->model()->index(1, 1)).toString(), QStringLiteral("1500,00"));
    db::sql::exec(outra, QStringLiteral("UPDATE Vendas SET ER = 'F', Impresso = 'F', Selo = NULL WHERE Chave = ?"), {k});
    this->mostrar(k);
    this->w->TVendas.Refresh();

    // Posted again elsewhere: the instalments the clerk sees are gone.
    this->respostas.limpar();
    db::sql::exec(outra, QStringLiteral("UPDATE Vendas SET Outros = 100.40 WHERE Chave = ?"), {k});
    sales::GravarLancamento(outra, k);
    auto* car = this->w->DBGCAR();
    ASSERT_FALSE(car->GravarCelula(0, 4, QStringLiteral("777")));
    EXPECT_TRUE(this->respostas.ultimo().startsWith(QStringLiteral("O registro não existe mais"))) << this->respostas.ultimo().toStdString();
    QCoreApplication::processEvents();
    // The grid shows the instalments stored now: 1.500,40 in three.
    EXPECT_EQ(car->model()->data(car->model()->index(0, 5)).toString(), QStringLiteral("500,13"));
    this->respostas.limpar();
    ASSERT_TRUE(car->GravarCelula(0, 4, QStringLiteral("777")));
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM CAReceber WHERE Chave = ? AND Cheque = '777'"), {k}), 1);

    // An NF-e row deleted elsewhere.
    db::sql::exec(outra, QStringLiteral("DELETE FROM NFVenda WHERE NF = ?"), {chaveNFe(2)});
    this->respostas.limpar();
    this->celula(1, 1);
    this->digitarNaNota(QStringLiteral("400"), Qt::Key_Tab);
    EXPECT_TRUE(this->respostas.textos().join(u" / ").contains(QStringLiteral("O registro não existe mais")))
        << this->respostas.textos().join(u" / ").toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(this->notas()->Modelo()->linhasGravadas(), 1);
    this->sairDaGrade();
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM NFVenda WHERE Chave = ?"), {k}), 1);
}

// Today's document, a clerk without the right to change past documents: he
// may edit it, but not carry it into the past by typing an earlier date in
// "Emissão" (the document, its stock row and its instalments would then be
// a past document changed without the right). Today's date again is taken.
TYPED_TEST(ConhecimentoFechadoJanela, EmissaoLevadaAoPassadoSemDireito)
{
    const QString k = QStringLiteral("00001");
    this->documento(k, QStringLiteral("000123"), QDate::currentDate(), 1);
    this->semDireito << direitos::Coluna(sales::DireitoDocumentoPassado);
    this->abrir(k);
    const QStringList antes = this->retrato();
    auto* emissao = qobject_cast<QLineEdit*>(this->w->Controle(QStringLiteral("DBEEmissao")));
    ASSERT_TRUE(emissao);
    auto digitarEmissao = [&](const QDate& dia) {
        EXPECT_TRUE(this->w->BBAlterarClick());
        emissao->setFocus(Qt::MouseFocusReason);
        emissao->selectAll();
        janelateste::digitar(emissao, dia.toString(QStringLiteral("ddMMyyyy")));
        janelateste::tecla(emissao, Qt::Key_Tab);
        QCoreApplication::processEvents();
        this->respostas.limpar();
        return this->w->BBGravarClick();
    };
    EXPECT_FALSE(digitarEmissao(QDate::currentDate().addDays(-1)));
    EXPECT_EQ(this->respostas.textos(), QStringList{direitos::MensagemSemPermissao});
    janelateste::Foto(*this->w, QStringLiteral("conhecimento-emissao-ontem-sem-direito"));
    if (this->w->TVendas.state() != db::State::Browse) this->w->BBCancelarClick();
    EXPECT_EQ(this->retrato(), antes);
    // With the right, the same date is taken, the stock row and the
    // instalments with it.
    this->semDireito.clear();
    EXPECT_TRUE(digitarEmissao(QDate::currentDate().addDays(-1)));
    EXPECT_TRUE(this->respostas.textos().isEmpty()) << this->respostas.textos().join(u" / ").toStdString();
    EXPECT_EQ(this->contar(QStringLiteral("SELECT COUNT(*) FROM CAReceber WHERE Chave = ? AND Emissao = ?"),
                           {k, db::sql::toDb(this->d.backend(), db::FieldType::Date, QDate::currentDate().addDays(-1))}),
              3);
}

// The clerk presses "Cancelar venda" on a document whose CT-e was sent and
// awaits the authority's answer: he reads why, is asked nothing, and the
// document stays active. Once the answer came back refused, the same button
// cancels it (question, reason).
TYPED_TEST(ConhecimentoFechadoJanela, CancelarComOCTeAguardandoOResultado)
{
    config::InstalacaoTemporaria ajustes;
    ajustes->CTe = QStringLiteral("Sim");
    ajustes.Aplicar();
    const QString k = QStringLiteral("00001");
    this->documento(k, QStringLiteral("000123"), QDate::currentDate(), 1);
    this->exec(QStringLiteral("UPDATE Vendas SET ER = 'T', Selo = 'Pendente', ReciboNfe = '351000000054321'"));
    this->abrir(k);
    const QStringList antes = this->retrato();
    auto* cancelar = this->w->template findChild<QToolButton*>(QStringLiteral("SBCancelamento"));
    ASSERT_TRUE(cancelar);
    this->respostas.limpar();
    this->respostas.padrao(ui::Botao::Cancelar);   // a question asked is answered no
    cancelar->click();
    this->respostas.padrao(ui::Botao::Sim);
    EXPECT_EQ(this->respostas.textos(), QStringList{sales::MensagemCancelarCTeEnviado});
    EXPECT_EQ(this->retrato(), antes);
    EXPECT_TRUE(this->w->TVendas.FieldByName(QStringLiteral("Cancelado")).IsNull());
    janelateste::Foto(*this->w, QStringLiteral("conhecimento-cancelar-cte-enviado"));

    this->exec(QStringLiteral("UPDATE Vendas SET Selo = 'Não aprovada'"));
    this->mostrar(k);
    this->respostas.limpar();
    this->respostas.responder(ui::Botao::Sim);
    this->respostas.responder(ui::Botao::OK, QStringLiteral("Carga devolvida"));
    cancelar->click();
    EXPECT_EQ(this->respostas.textos(), (QStringList{sales::PerguntaCancelar, sales::RotuloMotivo}));
    EXPECT_FALSE(this->w->TVendas.FieldByName(QStringLiteral("Cancelado")).IsNull());
}

// The header of a document whose CT-e was authorised, then of an open one,
// then of the first again, as the clerk moves with the navigation bar: on
// the closed document the boxes of what it keeps (parties, amounts, dates,
// payment method, fiscal operation, pickup, the freight flags and the stock
// row's values) are greyed and take no click or key, also after "Alterar",
// while its observations, seller, vehicles and the like are still typed and
// stored; on the open one every box is typed again. "Incluir" opens them
// all; a CT-e authorised by another workstation while the window shows the
// document greys them as "Alterar" reads it again.
TYPED_TEST(ConhecimentoFechadoJanela, CabecalhoFechadoSoNoDocumentoFechado)
{
    auto outraEstacao = bancoteste::OutraEstacao(this->d);
    ASSERT_TRUE(outraEstacao);
    const QString a = QStringLiteral("00001"), b = QStringLiteral("00002");
    this->documento(a, QStringLiteral("000123"), QDate::currentDate(), 1);
    this->documento(b, QStringLiteral("000124"), QDate::currentDate(), 11);
    this->autorizar(a, this->d);
    this->abrir(a);
    QStringList guardadas, livres;
    this->caixasDoCabecalho(guardadas, livres);
    // What the CT-e declares and the freight is made of, the parties' lists
    // and the check boxes of the freight by value and by weight included.
    for (const char* n : {"DBEEmissao", "DBEDocumento", "DBCBFretePorConta", "DBCBResponsavel", "DBEValorNF",
                          "DBETpRecebimento", "DBLCBTipo", "DBLCBOperacoes", "DBECodRemetente", "DBLCBRemetente",
                          "DBECodCliente", "DBLCBCliente", "DBECodRedespacho", "DBLCBRedespacho", "DBECodCosignatario",
                          "DBLCBCosignatario", "DBLCBNatureza", "DBLCBCFOP", "DBCBUF", "DBLCBColeta", "DBEFValor",
                          "DBEFPeso", "DBEVPeso", "DBEAdValorem", "DBESecCat", "DBEDespacho", "DBEPedagio", "DBEAdeme",
                          "DBEAwb", "DBEOutros", "DBEICMS", "DBEVol", "DBCBFValor", "DBCBFPeso"})
        EXPECT_TRUE(guardadas.contains(QLatin1String(n))) << n;
    for (const char* n : {"DBEManifesto", "DBEEntrega", "DBLCBNaturezaCarga", "DBESeguradora", "DBEEspecie", "DBEEmissor",
                          "DBLCBVendedor", "DBLCBMotorista", "DBLCBPlacaCavalo", "DBLCBPlacaCarreta", "DBCBCotacao",
                          "DBEObservacoes"})
        EXPECT_TRUE(livres.contains(QLatin1String(n))) << n;
    const auto fechado = [&] {
        EXPECT_EQ(this->habilitadas(guardadas), QStringList());
        EXPECT_EQ(this->habilitadas(livres), livres);
    };
    const auto aberto = [&] {
        EXPECT_EQ(this->habilitadas(guardadas), guardadas);
        EXPECT_EQ(this->habilitadas(livres), livres);
    };
    {
        SCOPED_TRACE("autorizado");
        fechado();
    }
    janelateste::Foto(*this->w, QStringLiteral("conhecimento-cabecalho-fechado"));
    const QStringList antes = this->retrato();

    // "Alterar": still greyed; a click on "F. Peso" changes nothing; the
    // observations are typed and stored.
    this->clicar(QStringLiteral("DBNMovVendas2"));
    ASSERT_EQ(this->w->TVendas.state(), db::State::Edit);
    {
        SCOPED_TRACE("autorizado, Alterar");
        fechado();
    }
    janelateste::Foto(*this->w, QStringLiteral("conhecimento-cabecalho-fechado-alterar"));
    auto* peso = qobject_cast<QCheckBox*>(this->w->Controle(QStringLiteral("DBCBFPeso")));
    ASSERT_TRUE(peso);
    QTest::mouseClick(peso, Qt::LeftButton);
    EXPECT_TRUE(peso->isChecked());
    EXPECT_EQ(this->w->TVendas.FieldByName(QStringLiteral("UF")).AsString(), u"T");
    this->digitarNaCaixa(QStringLiteral("DBEObservacoes"), QStringLiteral("retirar na doca 3"));
    this->respostas.limpar();
    this->clicar(QStringLiteral("DBNavigator3Post"));
    EXPECT_EQ(this->w->TVendas.state(), db::State::Browse) << this->respostas.textos().join(u" / ").toStdString();
    EXPECT_TRUE(this->respostas.textos().isEmpty()) << this->respostas.textos().join(u" / ").toStdString();
    QStringList esperado = antes;
    esperado[0].replace(QStringLiteral("inicial"), QStringLiteral("retirar na doca 3"));
    EXPECT_EQ(this->retrato(), esperado);
    {
        SCOPED_TRACE("autorizado, gravado");
        fechado();
    }

    // The next document is open: every box takes typing; "Outros" typed is stored.
    this->navegar(QStringLiteral("Próximo"));
    ASSERT_EQ(this->w->TVendas.FieldByName(QStringLiteral("Chave")).AsString(), b);
    {
        SCOPED_TRACE("aberto");
        aberto();
    }
    this->clicar(QStringLiteral("DBNMovVendas2"));
    {
        SCOPED_TRACE("aberto, Alterar");
        aberto();
    }
    this->digitarNaCaixa(QStringLiteral("DBEOutros"), QStringLiteral("10,40"));
    janelateste::Foto(*this->w, QStringLiteral("conhecimento-cabecalho-aberto-alterar"));
    this->clicar(QStringLiteral("DBNavigator3Post"));
    EXPECT_EQ(this->w->TVendas.state(), db::State::Browse) << this->respostas.textos().join(u" / ").toStdString();
    EXPECT_EQ(this->dinheiro("Outros", b), Currency::fromCents(1040));
    EXPECT_EQ(this->parcelas(b), (QStringList{"470.13", "470.13", "470.14"}));

    // Back to the authorised one, then a new document.
    this->navegar(QStringLiteral("Anterior"));
    ASSERT_EQ(this->w->TVendas.FieldByName(QStringLiteral("Chave")).AsString(), a);
    {
        SCOPED_TRACE("autorizado de novo");
        fechado();
    }
    this->clicar(QStringLiteral("DBNMovVendas"));
    ASSERT_EQ(this->w->TVendas.state(), db::State::Insert);
    {
        SCOPED_TRACE("Incluir");
        aberto();
    }
    janelateste::Foto(*this->w, QStringLiteral("conhecimento-cabecalho-incluir"));
    this->clicar(QStringLiteral("DBNavigator3Cancel"));

    // The open document authorised by another workstation while it is shown.
    this->navegar(QStringLiteral("Próximo"));
    ASSERT_EQ(this->w->TVendas.FieldByName(QStringLiteral("Chave")).AsString(), b);
    {
        SCOPED_TRACE("aberto de novo");
        aberto();
    }
    this->autorizar(b, *outraEstacao);
    this->clicar(QStringLiteral("DBNMovVendas2"));
    {
        SCOPED_TRACE("autorizado por outra estação, Alterar");
        fechado();
    }
    janelateste::Foto(*this->w, QStringLiteral("conhecimento-cabecalho-autorizado-por-outra-estacao"));
    this->clicar(QStringLiteral("DBNavigator3Cancel"));
    {
        SCOPED_TRACE("autorizado por outra estação");
        fechado();
    }
}


// Other ways to the header of a closed document, as a clerk finds them: F2
// (the client lookup) pressed after the focus left a party box of an open
// document for the closed one; "Incluir" on the closed one, a value typed,
// then "Cancelar"; the search box moving between a closed and an open one.
// Nothing the closed document keeps changes, and its boxes are greyed
// exactly while it is shown.
TYPED_TEST(ConhecimentoFechadoJanela, OutrosCaminhosAoCabecalhoFechado)
{
    const QString a = QStringLiteral("00001"), b = QStringLiteral("00002");
    this->documento(a, QStringLiteral("000123"), QDate::currentDate(), 1);
    this->documento(b, QStringLiteral("000124"), QDate::currentDate(), 11);
    this->inserir(QStringLiteral("Cad_Clientes"), {{"Cliente", "00009"}, {"Nome", "CLIENTE NOVE"}, {"Fantasia", "NOVE"},
                                                   {"UF", "SP"}, {"Portador", "03"}});
    this->autorizar(a, this->d);
    comandos::RegistrarConsulta(QStringLiteral("TFClientes"), [] {
        return std::optional<ui::Escolha>(ui::Escolha(QStringLiteral("00009")));
    });
    this->abrir(b);
    QStringList guardadas, livres;
    this->caixasDoCabecalho(guardadas, livres);
    const QStringList antes = this->retrato();

    // F2 after the recipient's box of the open document had the focus.
    this->w->Controle(QStringLiteral("DBECodCliente"))->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    this->navegar(QStringLiteral("Anterior"));
    ASSERT_EQ(this->w->TVendas.FieldByName(QStringLiteral("Chave")).AsString(), a);
    EXPECT_EQ(this->habilitadas(guardadas), QStringList());
    this->clicar(QStringLiteral("DBNMovVendas2"));
    ASSERT_EQ(this->w->TVendas.state(), db::State::Edit);
    this->respostas.limpar();
    QWidget* foco = QApplication::focusWidget();
    janelateste::tecla(foco && this->w->isAncestorOf(foco) ? foco : this->w.get(), Qt::Key_F2);
    QCoreApplication::processEvents();
    EXPECT_EQ(this->w->TVendas.FieldByName(QStringLiteral("Cliente")).AsString(), u"00007");
    EXPECT_EQ(this->w->TVendas.FieldByName(QStringLiteral("Remetente")).AsString(), u"00007");
    this->clicar(QStringLiteral("DBNavigator3Post"));
    EXPECT_EQ(this->w->TVendas.state(), db::State::Browse) << this->respostas.textos().join(u" / ").toStdString();
    if (this->w->TVendas.state() != db::State::Browse) this->clicar(QStringLiteral("DBNavigator3Cancel"));
    EXPECT_EQ(this->retrato(), antes);

    // "Incluir" on the closed document, "Outros" typed, "Cancelar".
    this->clicar(QStringLiteral("DBNMovVendas"));
    ASSERT_EQ(this->w->TVendas.state(), db::State::Insert);
    EXPECT_EQ(this->habilitadas(guardadas), guardadas);
    this->digitarNaCaixa(QStringLiteral("DBEOutros"), QStringLiteral("5,00"));
    this->clicar(QStringLiteral("DBNavigator3Cancel"));
    ASSERT_EQ(this->w->TVendas.state(), db::State::Browse);
    ASSERT_EQ(this->w->TVendas.FieldByName(QStringLiteral("Chave")).AsString(), a);
    {
        SCOPED_TRACE("Incluir cancelado sobre o autorizado");
        EXPECT_EQ(this->habilitadas(guardadas), QStringList());
        EXPECT_EQ(this->habilitadas(livres), livres);
    }
    EXPECT_EQ(this->retrato(), antes);

    // The search box, by number: the open one, then the closed one.
    this->w->SBLocalizarClick();
    ASSERT_EQ(this->w->Modo(), TFVendas2::ModoBusca::Documento);
    auto buscar = [&](const QString& numero) {
        this->w->ELocCliente()->setFocus(Qt::MouseFocusReason);
        this->w->ELocCliente()->selectAll();
        janelateste::digitar(this->w->ELocCliente(), numero);
        QCoreApplication::processEvents();
    };
    buscar(QStringLiteral("000124"));
    ASSERT_EQ(this->w->TVendas.FieldByName(QStringLiteral("Chave")).AsString(), b);
    {
        SCOPED_TRACE("aberto pela busca");
        EXPECT_EQ(this->habilitadas(guardadas), guardadas);
    }
    buscar(QStringLiteral("000123"));
    ASSERT_EQ(this->w->TVendas.FieldByName(QStringLiteral("Chave")).AsString(), a);
    {
        SCOPED_TRACE("autorizado pela busca");
        EXPECT_EQ(this->habilitadas(guardadas), QStringList());
    }
    EXPECT_EQ(this->retrato(), antes);
}

// The clerk has an open document in edit with "Outros" typed when another
// workstation authorises its CT-e: "Gravar" says the document changed,
// writes nothing, and the window shows it closed, its boxes greyed.
TYPED_TEST(ConhecimentoFechadoJanela, AutorizadoPorOutraEstacaoComValorDigitado)
{
    auto outraEstacao = bancoteste::OutraEstacao(this->d);
    ASSERT_TRUE(outraEstacao);
    const QString k = QStringLiteral("00001");
    this->documento(k, QStringLiteral("000123"), QDate::currentDate(), 1);
    this->abrir(k);
    QStringList guardadas, livres;
    this->caixasDoCabecalho(guardadas, livres);
    this->clicar(QStringLiteral("DBNMovVendas2"));
    ASSERT_EQ(this->w->TVendas.state(), db::State::Edit);
    this->digitarNaCaixa(QStringLiteral("DBEOutros"), QStringLiteral("10,40"));
    this->digitarNaCaixa(QStringLiteral("DBEObservacoes"), QStringLiteral("digitado antes"));
    this->autorizar(k, *outraEstacao);
    const QStringList autorizado = this->retrato();
    this->respostas.limpar();
    this->clicar(QStringLiteral("DBNavigator3Post"));
    EXPECT_EQ(this->w->TVendas.state(), db::State::Browse);
    ASSERT_FALSE(this->respostas.textos().isEmpty());
    EXPECT_TRUE(this->respostas.textos().join(u" / ").contains(QStringLiteral("alterado por outro usuário"))
                || this->respostas.textos() == QStringList{sales::MensagemCTeAutorizado})
        << this->respostas.textos().join(u" / ").toStdString();
    EXPECT_EQ(this->retrato(), autorizado);
    EXPECT_EQ(this->dinheiro("Outros", k), Currency::fromCents(40));
    EXPECT_EQ(this->habilitadas(guardadas), QStringList());
    EXPECT_EQ(this->habilitadas(livres), livres);
    janelateste::Foto(*this->w, QStringLiteral("conhecimento-autorizado-com-valor-digitado"));
}

}


/*
 * Takes one print request from the title under the cursor to paper or to a PDF. Executar reads the
 * title, settles the account, and hands over to one of three routines: the duplicata, the
 * pre-printed slip or the layout slip. It fills m_desconto and m_empresa just before that choice,
 * so the routines depend on being called from there. The layout slip reserves its number before
 * printing and undoes the reservation when the print fails, while the pre-printed slip writes the
 * bearer only after the paper is out. Database errors that leave a routine are turned into the
 * result's error text in one place, in Executar.
 */
#include "bankcollection/DuplicataReceber.h"

#include "bankcollection/BoletoPreImpresso.h"
#include "bankcollection/DuplicatasTexto.h"
#include "bankcollection/EscolhaContaCobranca.h"
#include "bankcollection/FormularioTexto.h"
#include "bankcollection/URel_Boleto.h"
#include "bankcollection/URel_DuplicataCAR.h"
#include "bankcollection/URel_DuplicataFatura355.h"
#include "core/Perfil.h"
#include "core/Rotinas.h"
#include "platform/db/Sql.h"
#include "platform/db/Transaction.h"
#include "platform/format/Formato.h"
#include "platform/format/NumeroDigitado.h"
#include "platform/ui/Digitacao.h"
#include "platform/ui/Mensagens.h"
#include "receivables/TitulosReceber.h"

#include <QLocale>

using namespace emissaoboleto;

// Pass valor without the fee, because the fee is added on top of whatever comes in. With valor
// 100.00 and taxa 2.50 the row gets Valor 102.50 and Valor2 100.00, and preImpresso later
// recognises a title that already carries the fee by that difference.
void AtualizaValorTitulo(db::Database& banco, qint64 chave2, Currency taxa, Currency valor)
{
    receivables::CamposTitulo c;
    c.definir(QStringLiteral("Valor"), valor + taxa).definir(QStringLiteral("Valor2"), valor);
    receivables::AtualizarTitulo(banco, chave2, c);
}

// Both references are kept, not copied, so the database and the output must outlive this object.
// The callbacks set here are public and may be replaced before Executar, but each must stay
// callable because they are invoked without a test for empty.
DuplicataReceber::DuplicataReceber(db::Database& banco, SaidaCobranca& saida) : m_banco(banco), m_saida(saida)
{
    escolherConta = EscolherContaInstalada;
    perguntarDesconto = [] { return ui::InputBox(QStringLiteral("Desconto"), QStringLiteral("Informe o desconto")); };
    aviso = [](const QString& t) { ui::ShowMessage(t); };
    erro = [](const QString& t) { ui::ErroPadrao(t); };
}

namespace {

// Does the title go to the account as its bearer? Only a title never given
// a nosso número nor sent to a bank.
bool TomaPortadorDuplicata(const TituloReceber& t) { return t.NossoNumero.isEmpty() && !t.Cobranca.isValid(); }


}

// An empty erro with impresso false means that nothing was printed for a plain reason: the title
// is gone, its value is negative or the user cancelled. Callers must therefore test impresso, not
// just erro. The title to reopen is set first, so every return carries it.
ResultadoDuplicataReceber DuplicataReceber::Executar(const PedidoDuplicataReceber& p, QWidget* pai)
{
    ResultadoDuplicataReceber r;
    r.reabrirEm = p.atual;
    try {
        const std::optional<TituloReceber> titulo = LerTituloReceber(m_banco, p.atual);
        if (!titulo) return r;
        // Zero passes this test; only values below zero are refused.
        if (titulo->Valor < Currency()) {
            aviso(QStringLiteral("Não é possível imprimir duplicatas com valores negativos."));
            return r;
        }
        // E-mail mode shows no account dialog and takes the bearer already stored in the title. A
        // closed dialog and an empty account are treated alike: silent for the user at the screen,
        // but reported in erro for the e-mail, where nobody chose to cancel.
        const bool email = p.pdfEmail.has_value();
        std::optional<QString> operacao;
        if (email) operacao = titulo->Portador;
        else operacao = escolherConta(pai);
        if (!operacao || operacao->isEmpty()) {
            if (email) r.erro = QStringLiteral("Nenhum PDF foi gerado: o título %1 não tem portador.").arg(titulo->Documento);
            return r;
        }
        QString falha;
        const std::optional<ContaCobranca> conta = LerContaCobranca(m_banco.connection(), *operacao, &falha);
        if (!conta) {
            r.erro = falha;
            if (!email) erro(falha);
            return r;
        }
        // The e-mail carries only a layout slip: any other paper would be
        // printed instead of mailed.
        if (email && (conta->Operacao == u"01" || conta->PreImpresso != u"F")) {
            r.erro = QStringLiteral("Nenhum PDF foi gerado: a conta %1 (%2) não emite boleto com código de barras.")
                         .arg(conta->Operacao, conta->Descricao);
            return r;
        }
        // Cleared so that a discount typed in an earlier run does not carry over into this one.
        m_desconto = 0;
        if (p.descontoDuplicata && !email) {
            // The loop ends on a blank answer or a closed box, which leave the discount at 0, or
            // on an accepted number. Typing 10 stores 10, while 150 brings the warning and the
            // question again.
            for (;;) {
                const QString texto = perguntarDesconto().value_or(QString()).trimmed();
                if (texto.isEmpty()) break;
                // A percentage of the title, without a sign and not past
                // 100 %; anything else is asked again.
                const formato::NumeroDigitado v = formato::LerNumeroDigitado(texto, formato::Percentual());
                if (v.leitura == formato::NumeroDigitado::Leitura::Numero && v.valor <= Exact(100)) {
                    m_desconto = v.valor.toDouble();
                    break;
                }
                aviso(formato::MensagemValorInvalido(texto, QStringLiteral("Desconto")));
            }
        }
        m_empresa = LerEmpresaCobranca(m_banco);
        // Account "01" is tested first, so it gets a duplicata whatever its PreImpresso flag says.
        // Of the other accounts, only those flagged "F" reach the layout slip.
        if (conta->Operacao == u"01") r.impresso = duplicata(p, *titulo, r);
        else if (conta->PreImpresso != u"F") r.impresso = preImpresso(p, *titulo, *conta, r);
        else r.impresso = leiaute(p, *titulo, *conta, r);
    } catch (const db::Error& e) {
        r.erro = e.what();
        erro(r.erro);
    }
    return r;
}

bool DuplicataReceber::preImpresso(const PedidoDuplicataReceber& p, const TituloReceber& atual,
                                   const ContaCobranca& conta, ResultadoDuplicataReceber& r)
{
    const Currency taxa = Currency::fromDouble(m_empresa.TaxaBoleto);
    TituloReceber t = atual;
    QList<TituloReceber> titulos;
    QString referencia;
    Currency valor;
    // With a single mark the title under the cursor is printed, even if the mark is on another
    // title.
    if (p.marcados.size() <= 1) {
        // Keeps a reprint from adding the fee again. At 100.00 with Valor2 at 0 and a fee of 2.50
        // the test fails and the row becomes 102.50 and 100.00; on the next run 102.50 equals
        // 100.00 + 2.50 and nothing is written. The title is read again so that the slip shows the
        // stored amount.
        if (t.Valor != t.Valor2 + taxa) {
            AtualizaValorTitulo(m_banco, t.Chave2, taxa, t.Valor);
            t = LerTituloReceber(m_banco, t.Chave2).value_or(t);
        }
        titulos << t;
        referencia = t.Documento;
        valor = t.Valor;
    } else {
        for (qint64 c : p.marcados)
            if (auto m = LerTituloReceber(m_banco, c)) titulos << *m;
        // Every title is compared with the customer of the first one, and a single mismatch
        // refuses the whole slip before anything is printed or stored.
        bool outro = false;
        for (const TituloReceber& m : titulos)
            if (m.Cliente != titulos.first().Cliente) {
                aviso(QStringLiteral("Somente é possível unificar títulos de um mesmo cliente"));
                outro = true;
            }
        if (outro) return false;
        for (const TituloReceber& m : titulos) {
            valor += m.Valor;
            // Each number is followed by a semicolon, the last one too, as in "A1;A2;". A title
            // without a number still counts in the sum.
            if (!m.Documento.isEmpty()) referencia += m.Documento + u';';
        }
        valor += taxa;
    }
    // With several marks, t is still the title under the cursor; the joined numbers and the sum go
    // to the slip separately.
    const ExecucaoBoletoPreImpresso execucao{t, conta, m_empresa, p.descontoDuplicata, m_desconto};
    const bool ok = m_saida.Texto(p.impressoraBoleto, [&](ImpressaoTexto& s) {
        s.LinhaEmBranco();
        BoletoPreImpresso(s, referencia, valor, execucao);
    });
    // Leaving here keeps the bearer as it was. A fee stored above stays, and the test there
    // recognises it on the next try.
    if (!ok) return false;
    // The pre-printed slip has no nosso número of its own: only the bearer.
    db::inTransaction(m_banco, [&] {
        for (const TituloReceber& m : titulos)
            if (TomaPortadorDuplicata(m))
                receivables::AtualizarTitulo(m_banco, m.Chave2,
                                             receivables::CamposTitulo().definir(QStringLiteral("Portador"), conta.Operacao));
    });
    return true;
}

bool DuplicataReceber::leiaute(const PedidoDuplicataReceber& p, const TituloReceber& t, const ContaCobranca& conta,
                               ResultadoDuplicataReceber& r)
{
    const VarianteBoleto& v = VarianteReceber();
    const ValorVencimento vv = ValorDoBoleto(v, t.Valor, t.Vencimento, t.Taxa, m_empresa.PercentualMulta, hoje);
    // Decided from the title as it was read, because once the transaction has run the title holds
    // a number and the answer would change. The same flag later tells devolverAoTitulo whether
    // there is a bearer to undo.
    const bool gravaPortador = TomaPortadorDuplicata(t);
    // The number is taken in a short transaction of its own, and the título
    // takes it there too, while it still has the marks this run read: a
    // second workstation printing the same título meanwhile gets no second
    // number, and no slip carries a number no título holds. Nothing stays
    // locked while the slip prints; a failed print gives both back.
    const DadosBoleto d = NumeroEmTransacaoCurta(m_banco, [&] {
        ExigirMarcasComoLidas(m_banco, QStringLiteral("CAReceber"), t.Chave2,
                              {{QStringLiteral("NossoNumero"), t.NossoNumero}, {QStringLiteral("Portador"), t.Portador}});
        DadosBoleto g = GerarBoleto(m_banco.connection(), conta, t.ParaBoleto(), vv.valor, vv.vencimento);
        // Leaves before the title is touched; the error text travels out in g and is reported
        // after the transaction.
        if (!g.Erro.isEmpty()) return g;
        receivables::CamposTitulo c;
        // A reprint that gets the same number skips both the check and the write. A different
        // number must first prove free of other titles.
        if (t.NossoNumero != g.NossoNumero) {
            ExigirNumeroLivre(m_banco, conta.Operacao, g.NossoNumero, QStringLiteral("CAReceber"), t.Chave2);
            c.definir(QStringLiteral("NossoNumero"), g.NossoNumero);
        }
        if (gravaPortador) c.definir(QStringLiteral("Portador"), conta.Operacao);
        receivables::AtualizarTitulo(m_banco, t.Chave2, c);
        return g;
    });
    if (!d.Erro.isEmpty()) {
        r.erro = d.Erro;
        erro(d.Erro);
        return false;
    }
    TFRel_Boleto rel(p.textos.PastaLogosBancos);
    PreencherBoleto(rel, v, d, conta, m_empresa, ImpressoDoTitulo(t, vv), hoje);
    QString falha;
    const bool ok = p.pdfEmail ? m_saida.ExportarPdf(rel, *p.pdfEmail, &falha) : m_saida.Imprimir(rel, &falha);
    if (!ok) {
        // The title lets go of the number before the account gets it back. In the other order the
        // number could be taken again while this title still held it.
        devolverAoTitulo(t, d, gravaPortador);
        DevolverNumero(m_banco, conta.Operacao, d, false);
        // The caller always gets a text for a failed slip, even when the output gave no reason.
        r.erro = falha.isEmpty() ? QStringLiteral("O boleto não foi impresso.") : falha;
        if (!p.pdfEmail) erro(r.erro);
        return false;
    }
    r.nossoNumero = d.NossoNumero;
    r.codigoBarras = d.CodigoBarras;
    return true;
}

// Here t is the title as read before the transaction, so its fields are the old values to restore,
// and d holds what the slip wrote.
void DuplicataReceber::devolverAoTitulo(const TituloReceber& t, const DadosBoleto& d, bool portador)
{
    // A reprint under the same number that set no bearer changed nothing in the title, so there is
    // nothing to undo.
    if (t.NossoNumero == d.NossoNumero && !portador) return;
    try {
        db::inTransaction(m_banco, [&] {
            // Only while the título still holds the number this slip gave it.
            ExigirMarcasComoLidas(m_banco, QStringLiteral("CAReceber"), t.Chave2,
                                  {{QStringLiteral("NossoNumero"), d.NossoNumero}});
            receivables::CamposTitulo c;
            if (t.NossoNumero != d.NossoNumero) {
                // A field that was read as empty goes back as NULL, not as an empty text.
                if (t.NossoNumero.isEmpty()) c.nulo(QStringLiteral("NossoNumero"));
                else c.definir(QStringLiteral("NossoNumero"), t.NossoNumero);
            }
            if (portador) {
                if (t.Portador.isEmpty()) c.nulo(QStringLiteral("Portador"));
                else c.definir(QStringLiteral("Portador"), t.Portador);
            }
            receivables::AtualizarTitulo(m_banco, t.Chave2, c);
        });
    } catch (const db::Error&) {
        // The print has already failed and said so; the título keeps the
        // number, which its next slip prints again.
    }
}

// The first active profile in this chain decides the form, so the order matters when several are
// active. When none matches, the graphic duplicata at the end is printed.
bool DuplicataReceber::duplicata(const PedidoDuplicataReceber& p, const TituloReceber& t, ResultadoDuplicataReceber& r)
{
    const auto texto = [&](const std::function<void(ImpressaoTexto&)>& forma) {
        return m_saida.Texto(p.impressoraBoleto, forma);
    };
    if (perfil::Ativo(1)) return texto([&](ImpressaoTexto& s) { DuplicataNF01(s, t, hoje); });
    if (perfil::Ativo(7)) return texto([&](ImpressaoTexto& s) { DuplicataNF07(s, t); });
    if (perfil::Ativo(11)) {
        QList<TituloReceber> lista;
        qsizetype cursor = 0;
        const QList<qint64> chaves = p.lista.isEmpty() ? QList<qint64>{t.Chave2} : p.lista;
        for (qint64 c : chaves)
            if (auto m = LerTituloReceber(m_banco, c)) {
                // The position counts only titles that could be read. With keys 5, 6 and 7, title
                // 5 gone and the cursor on 7, lista holds 6 and 7 and cursor is 1. If the current
                // title is not in the list, printing starts at 0.
                if (m->Chave2 == t.Chave2) cursor = lista.size();
                lista << *m;
            }
        return texto([&](ImpressaoTexto& s) { DuplicataNF11(s, lista, cursor, p.textos.LocalEmissao); });
    }
    if (perfil::Ativo(2)) {
        // The total covers all titles that share this Chave, not just the one being printed. A
        // sale without a matching seller leaves the name empty.
        Currency total;
        QString vendedor;
        {
            db::sql::Statement q = db::sql::exec(
                m_banco, QStringLiteral("SELECT Valor FROM CAReceber WHERE Chave = ?"), {t.Chave});
            while (q->next()) total += Currency::fromDouble(q->value(0).toDouble());
        }
        {
            db::sql::Statement q = db::sql::exec(
                m_banco,
                QStringLiteral("SELECT v.Nome FROM Vendas d JOIN Cad_Vendedor v ON v.Vendedor = d.Vendedor WHERE d.Chave = ?"),
                {t.Chave});
            if (q->next()) vendedor = q->value(0).toString();
        }
        return texto([&](ImpressaoTexto& s) { DuplicataNF02(s, t, total, vendedor); });
    }
    if (perfil::Ativo(23)) return texto([&](ImpressaoTexto& s) { DuplicataNF23(s, t); });
    if (perfil::Ativo(4) || perfil::Ativo(5)) return texto([&](ImpressaoTexto& s) { DuplicataNF04(s, t); });
    if (perfil::Ativo(64)) return texto([&](ImpressaoTexto& s) { DuplicataNF64(s, t); });
    if (perfil::Ativo(67)) return texto([&](ImpressaoTexto& s) { DuplicataNF67(s, t); });
    if (perfil::Ativo(78)) return texto([&](ImpressaoTexto& s) { DuplicataNF78(s, t); });
    QString falha;
    if (perfil::Ativo(355) || perfil::Ativo(362)) {
        TFRel_DuplicataFatura355 f(m_banco, m_empresa, p.textos, perfil::Ativo(362), p.logoComprovante);
        // The steps run in this order and stop at the first that fails. A failure that leaves
        // falha empty is reported as a document without open titles.
        if (!f.Abrir(t.Chave) || !f.Preparar(&falha) || !m_saida.Imprimir(f, &falha)) {
            r.erro = falha.isEmpty() ? QStringLiteral("O documento %1 não tem título em aberto.").arg(t.Chave) : falha;
            erro(r.erro);
            return false;
        }
        return true;
    }
    // The default duplicata: one per marked title, or the title under the cursor.
    const bool marcados = p.marcados.size() > 1;
    QList<TituloReceber> titulos;
    if (marcados) {
        for (qint64 c : p.marcados)
            if (auto m = LerTituloReceber(m_banco, c)) titulos << *m;
    } else {
        titulos << t;
        // The invoice label shows DocVenda only when a single title is printed, so the sale is
        // looked up only here. Without a sale row the title keeps the DocVenda it came with.
        db::sql::Statement q =
            db::sql::exec(m_banco, QStringLiteral("SELECT Documento FROM Vendas WHERE Chave = ?"), {t.Chave});
        if (q->next()) titulos.first().DocVenda = q->value(0).toString().trimmed();
    }
    for (const TituloReceber& m : titulos) {
        TFRel_DuplicataCAR d(m_empresa);
        d.DefinirTitulo(m);
        const auto rot = [&](const char* nome, const QString& texto) { d.Rotulo(QString::fromLatin1(nome)).caption = texto; };
        rot("QRLEmissao01", QStringLiteral("Emissão: ") +
                                (marcados ? QLocale(QLocale::Portuguese, QLocale::Brazil).toString(m.Emissao, QLocale::LongFormat)
                                          : m.Emissao.toString(QStringLiteral("dd/MM/yyyy"))));
        rot("QRLFatura01", marcados ? m.Documento : m.DocVenda);
        rot("QRLValor01", formtexto::Moeda(m.Valor));
        rot("QRLDuplicata01", m.Documento);
        rot("QRLVencimento01", formato::DataBR(m.Vencimento));
        rot("QRLExtenso01", ValorExtenso(m.Valor.toDouble()));
        rot("QRLTaxa01", QStringLiteral("Apos o vencimento cobrar ") + formtexto::Moeda(JurosAoDia(m.Valor, m.Taxa)) +
                             QStringLiteral(" ao dia."));
        // Each title is a print job of its own, so a failure stops the rest but the earlier ones
        // are already out.
        if (!m_saida.Imprimir(d, &falha)) {
            r.erro = falha;
            erro(falha);
            return false;
        }
    }
    return true;
}

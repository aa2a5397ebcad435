#pragma once
// Return files as the banks write them, and a run of the receivables
// window's return over one of them with its outcome as one line of text:
// the títulos of the documents asked for, the notes of the list, the rows
// of the cash book and the closing message. Shared by the tests that
// generate returns for every layout.
#include "BancoRetorno.h"
#include "bankcollection/Retorno.h"
#include "bankcollection/RetornoCobrancaBanco.h"
#include "platform/base/Cp1252.h"
#include "platform/testsupport/RespostasRoteirizadas.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QString campoFormas(const QString& texto, int largura) { return texto.leftJustified(largura, u' ').left(largura); }

QString linhaFormas(int largura, const QList<QPair<int, QString>>& campos)
{
    QString l(largura, u' ');
    for (const auto& [p, t] : campos) l.replace(p - 1, t.size(), t);
    return l;
}

QString zerosFormas(qint64 v, int largura) { return QStringLiteral("%1").arg(v, largura, 10, QLatin1Char('0')); }

struct RegistroFormas {
    QString codigo, nn, documento;
    qint64 nominal = 0, pago = 0;
};

// The file of layout `l` with these records, for the accounts of the
// fixture. `l` names the bank's code (banco), the family (de240), the
// header's fields (cabecalho) and where the records carry the nosso número
// (posNN), the document (posDocumento, larguraDocumento) and, in CNAB 240,
// the due date and the nominal value (posVencimento, posValor).
template <class L>
QByteArray arquivoFormas(const L& l, const QList<RegistroFormas>& regs)
{
    const QString banco = QString::fromLatin1(l.banco);
    QStringList linhas;
    if (l.de240) {
        QList<QPair<int, QString>> h = l.cabecalho;
        h.prepend({1, banco + u"00000"_qs});
        linhas << linhaFormas(240, h);
        linhas << linhaFormas(240, {{1, banco + u"00011T01"_qs}});
        int n = 0;
        for (const RegistroFormas& r : regs) {
            linhas << linhaFormas(240, {{1, banco + u"00013"_qs + zerosFormas(++n, 5) + u"T"_qs},
                                        {16, r.codigo},
                                        {l.posNN, r.nn},
                                        {l.posDocumento, campoFormas(r.documento, 15)},
                                        {l.posVencimento, u"01122026"_qs},
                                        {l.posValor, zerosFormas(r.nominal, 15)}});
            linhas << linhaFormas(240, {{1, banco + u"00013"_qs + zerosFormas(++n, 5) + u"U"_qs},
                                        {16, r.codigo},
                                        {93, zerosFormas(r.pago, 15)},
                                        {138, u"10122026"_qs},
                                        {146, u"11122026"_qs}});
        }
        linhas << linhaFormas(240, {{1, banco + u"00015"_qs}}) << linhaFormas(240, {{1, banco + u"99999"_qs}});
        return cp1252::encode(linhas.join(u"\r\n"_qs) + u"\r\n"_qs);
    }
    // CNAB 400: the header carries what each bank's reader checks.
    QList<QPair<int, QString>> h = l.cabecalho;
    h.prepend({77, banco});
    h.prepend({1, u"02RETORNO01COBRANCA"_qs});
    linhas << linhaFormas(400, h);
    for (const RegistroFormas& r : regs)
        linhas << linhaFormas(400, {{1, u"1"_qs},
                                    {l.posDocumento, campoFormas(r.documento, l.larguraDocumento)},
                                    {l.posNN, r.nn},
                                    {109, r.codigo},
                                    {111, u"101226"_qs},
                                    {147, u"011226"_qs},
                                    {153, zerosFormas(r.nominal, 13)},
                                    {254, zerosFormas(r.pago, 13)},
                                    {296, u"111226"_qs}});
    linhas << linhaFormas(400, {{1, u"9201"_qs}});
    return cp1252::encode(linhas.join(u"\r\n"_qs) + u"\r\n"_qs);
}

const QStringList kNotasFormas = {retorno::NotaRegistroInvalido, retorno::NotaJaBaixado, retorno::NotaNossoNumeroInvalido,
                                  retorno::NotaDataInvalida, retorno::NotaNaoEncontrado,
                                  QStringLiteral("nosso número em mais de um título")};

}

template <class B>
class ExecucaoRetorno : public BancoRetorno<B> {
protected:
    void SetUp() override
    {
        BancoRetorno<B>::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure()) return;
        ASSERT_TRUE(m_saida.isValid() && m_entrada.isValid());
    }

    // The run as the clerk starts it; the outcome as one line of text.
    void limpar()
    {
        for (const char* t : {"CAReceber", "Contratos", "Caixa", "RetornosProcessados", "LogSeguranca"})
            this->exec(u"DELETE FROM "_qs + QLatin1String(t));
    }

    // The run of the window `janela` (the contracts' reads and writes
    // `Contratos`, whose titles are named by their documents too).
    QString executar(const char* op, const QByteArray& bytes, const QStringList& documentos,
                     receivables::JanelaCobranca janela = receivables::JanelaCobranca::Receber)
    {
        const bool contrato = janela == receivables::JanelaCobranca::Contratos;
        m_janela.tipo = janela;
        const QString caminho = m_entrada.filePath(QStringLiteral("formas%1.ret").arg(++m_arquivos));
        QFile f(caminho);
        if (!f.open(QIODevice::WriteOnly)) return u"arquivo não gravado"_qs;
        f.write(bytes);
        f.close();
        RespostasRoteirizadas respostas;
        RetornoCobrancaBanco r(this->d, [this] { return m_saida.path(); }, [this] { return m_entrada.path(); });
        r.hoje = [] { return QDate(2026, 12, 14); };
        r.escolherConta = [op](QWidget*) { return std::optional<QString>(QString::fromLatin1(op)); };
        r.escolherArquivo = [&](QWidget*, const QString&) { return caminho; };
        r.Executar(m_janela);

        QStringList partes;
        for (const QString& doc : documentos) {
            db::sql::Statement q = db::sql::exec(
                this->d,
                contrato ? u"SELECT Recebimento, Valor, NossoNumero, Cobranca, Documento2 FROM Contratos WHERE Documento = ? ORDER BY Chave2"_qs
                         : u"SELECT Recebimento, Valor, NossoNumero, Cobranca, Documento2 FROM CAReceber WHERE Documento = ? ORDER BY Chave2"_qs,
                {doc});
            while (q->next()) {
                const QDate rec = db::sql::fromDb(this->d.backend(), db::FieldType::Date, q->value(0)).toDate();
                const Currency valor = Currency::fromRaw(
                    db::sql::fromDb(this->d.backend(), db::FieldType::Money, q->value(1)).toLongLong());
                const QDate cob = db::sql::fromDb(this->d.backend(), db::FieldType::Date, q->value(3)).toDate();
                partes << QStringLiteral("%1[%2 %3 nn=%4 cob=%5 %6]")
                              .arg(doc, rec.isValid() ? u"baixado"_qs : u"aberto"_qs, valor.toPlainString(2),
                                   q->value(2).isNull() ? u"nulo"_qs : q->value(2).toString(),
                                   cob.isValid() ? u"sim"_qs : u"não"_qs,
                                   q->value(4).isNull() ? u"-"_qs : q->value(4).toString());
            }
        }
        QFile lista(QDir(m_saida.path()).filePath(retorno::NomeLista(QString::fromLatin1(op), QDate(2026, 12, 14))));
        QStringList notas;
        if (lista.open(QIODevice::ReadOnly)) {
            const QStringList linhas = cp1252::decode(lista.readAll()).split(u"\r\n"_qs);
            for (int i = 1; i + 4 < linhas.size(); ++i) {
                QString nota = u"-"_qs;
                for (const QString& n : kNotasFormas)
                    if (linhas[i].endsWith(u"  "_qs + n)) nota = n;
                notas << nota;
            }
            // The list is kept per day: the next case writes a new one.
            lista.close();
            QDir(m_saida.path()).removeRecursively();
            QDir().mkpath(m_saida.path());
        }
        const QString fim = respostas.ultimo();
        const QString final = fim == retorno::MensagemSucesso ? u"sucesso"_qs
                              : fim.startsWith(u"O retorno foi processado, mas "_qs) ? u"registros não aplicados"_qs
                                                                                     : fim.left(40);
        return partes.join(u' ') + u" lista{"_qs + notas.join(u'|') + u"} caixa="_qs
            + QString::number(this->contar(u"SELECT COUNT(*) FROM Caixa"_qs)) + u" fim="_qs + final;
    }

    class JanelaFormas : public receivables::JanelaCobrancaAutomatica {
    public:
        receivables::JanelaCobranca Tipo() const override { return tipo; }
        receivables::JanelaCobranca tipo = receivables::JanelaCobranca::Receber;
        QWidget* Pai() override { return nullptr; }
        void MostrarEmAberto() override {}
        receivables::VisaoCobranca Visao() const override { return {}; }
        void Recarregar() override {}
    } m_janela;
    QTemporaryDir m_saida, m_entrada;
    int m_arquivos = 0;
};


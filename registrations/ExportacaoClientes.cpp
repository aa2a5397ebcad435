/*
 * Exports the clients as fixed-width text records, from the folder question to the finished file.
 * ModeloLayoutCliente asks for the folder and calls EscreverExportacaoClientes, which reads the
 * rows in code order, turns each into a ClienteExportado and has RegistroClienteExportado lay it
 * out. The small helpers each append one field of an exact width to the same string, so the order
 * of the calls is the record layout. Encoded records collect in a block that is written out in
 * large pieces, and the file takes its final name only after the last step succeeds.
 */
#include "registrations/ExportacaoClientes.h"

#include "registrations/ListagensCadastros.h"
#include "core/Configuracao.h"
#include "core/Rotinas.h"
#include "platform/base/Cp1252.h"
#include "platform/base/Currency.h"
#include "platform/base/Erro.h"
#include "platform/base/GravacaoSegura.h"
#include "platform/db/Sql.h"
#include "platform/ui/JanelaParametros.h"
#include "platform/ui/Mensagens.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>

namespace registrations {

namespace {

EscolhaPastaExportacao& escolhaPasta()
{
    // Returned by reference from a function-local static, so the chooser exists on first use and
    // DefinirEscolhaPastaExportacao can replace it in place.
    static EscolhaPastaExportacao f = [](const QString& sugerida) {
        return QFileDialog::getExistingDirectory(nullptr, QStringLiteral("Pasta do arquivo de clientes"), sugerida);
    };
    return f;
}

// Text(n): the first n characters, without blanks around, filled with
// blanks on the right. Line breaks of a stored text become blanks so that a
// record stays one line. Appended in place: a record is 1,173 characters
// of some forty fields, and temporaries per field were most of its cost.
void textoExp(QString& r, QStringView valor, int n)
{
    // Cut first, trimmed second: blanks at the start count towards n. With n = 3, "  AB" is cut to
    // "  A" and yields "A" plus two blanks.
    const QStringView t = valor.left(n).trimmed();
    const qsizetype inicio = r.size();
    // The whole field is laid down as blanks and then overwritten from the left. The text is at
    // most n characters long, so the writes stay inside the field. The data pointer is taken after
    // this resize, which may move the buffer.
    r.resize(inicio + n, QLatin1Char(' '));
    QChar* p = r.data() + inicio;
    // The control characters (U+0000-U+001F, U+007F-U+009F) become blanks.
    for (QChar c : t) {
        // Each character is replaced one for one and never dropped, which keeps the field width.
        const char16_t u = c.unicode();
        *p++ = u < 0x20 || (u >= 0x7F && u <= 0x9F) ? QLatin1Char(' ') : c;
    }
}

// Digits(n): digits and commas of a filled value.
void digitosExp(QString& r, const QString& valor, int n) { textoExp(r, Sonumero(valor), n); }

void dataExp(QString& r, const QDate& d)
{
    // A missing date still takes its eight columns, so the fields after it do not move.
    if (!d.isValid()) { r.resize(r.size() + 8, QLatin1Char(' ')); return; }
    // The digit loop below holds only for years of one to four digits; other years are left to
    // Qt's formatting.
    if (d.year() < 1 || d.year() > 9999) { r += d.toString(QStringLiteral("ddMMyyyy")); return; }
    const int numeros[3] = {d.day(), d.month(), d.year()};
    const int larguras[3] = {2, 2, 4};
    for (int i = 0; i < 3; ++i) {
        const qsizetype fim = r.size() + larguras[i];
        r.resize(fim);
        int n = numeros[i];
        // Digits are filled from right to left, and leading zeros come by themselves: day 5 writes
        // "5", then 0 % 10, giving "05".
        for (qsizetype k = fim - 1; k >= fim - larguras[i]; --k, n /= 10) r[k] = QLatin1Char(char('0' + n % 10));
    }
}

void brancos(QString& r, int n) { r.resize(r.size() + n, QLatin1Char(' ')); }

// The credit limit with two decimals and the decimal comma, whatever the
// locale, zero-filled on the left to 17.
QString limiteExp(const std::optional<Currency>& v)
{
    const Currency limite = v.value_or(Currency());
    // The point must become a comma before Sonumero, which keeps only digits and commas. A limit
    // of 1234.5 goes "1234.50", "1234,50", then "00000000001234,50"; no limit gives
    // "00000000000000,00".
    QString t = limite.toPlainString(2);
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    return AjustaTamanho(Sonumero(t), false, 17, QStringLiteral("0")).left(17);
}

// Null becomes an invalid date, which dataExp writes as blanks.
QDate dataDe(const QVariant& v) { return v.isNull() ? QDate() : v.toDate(); }

}

void DefinirEscolhaPastaExportacao(EscolhaPastaExportacao f)
{
    // Copied on the first call, before the assignment below, so it holds the built-in folder
    // dialog. Passing an empty function later brings that dialog back.
    static const EscolhaPastaExportacao padrao = escolhaPasta();
    escolhaPasta() = f ? std::move(f) : padrao;
}

QString RegistroClienteExportado(const ClienteExportado& c)
{
    QString r;
    r.reserve(ComprimentoRegistroCliente);
    // The code is padded on the left, so it stands right-aligned, unlike the text fields: "123"
    // gets eight blanks before it.
    r += AjustaTamanho(c.Cliente, false, 11, QStringLiteral(" ")).left(11);   // 1
    // Punctuation is removed before the cut to width, so a number stored as 12.345.678/0001-90
    // fits its 14 columns whole.
    digitosExp(r, c.CGC, 14);                                                 // 2
    textoExp(r, c.Nome, 60);                                                  // 3
    textoExp(r, c.Fantasia, 30);                                              // 4
    // 5: a state registration longer than its 20 columns is cut, so every
    // later field stays where the receiving system reads it.
    digitosExp(r, c.Inscricao, 20);
    textoExp(r, c.Endereco, 50);                                              // 6
    // Fields with no source column are written as blanks, and the sums keep the width of each one
    // visible. Filling one later means splitting its width out of the sum, not adding to it.
    brancos(r, 10 + 20);                                                      // 7, 8
    textoExp(r, c.Bairro, 60);                                                // 9
    textoExp(r, c.Cidade, 40);                                                // 10
    textoExp(r, c.UF, 2);                                                     // 11
    digitosExp(r, c.CEP, 10);                                                 // 12
    textoExp(r, c.EMail, 60);                                                 // 13
    dataExp(r, c.Nascimento);                                                 // 14
    digitosExp(r, c.Fone, 20);                                                // 15
    digitosExp(r, c.Fax, 20);                                                 // 16
    brancos(r, 20 + 60);                                                      // 17, 18
    textoExp(r, c.Vendedor, 11);                                              // 19
    brancos(r, 1);                                                            // 20
    dataExp(r, c.Aniversario);                                                // 21
    brancos(r, 1 + 1 + 50 + 10 + 20 + 10 + 40 + 2);                           // 22-29
    textoExp(r, c.Banco2, 50);                                                // 30
    brancos(r, 10 + 20);                                                      // 31, 32
    textoExp(r, c.RefPessoal1, 10);                                           // 33
    textoExp(r, c.RefPessoal2, 40);                                           // 34
    textoExp(r, c.AG2, 2);                                                    // 35
    brancos(r, 20);                                                           // 36
    textoExp(r, c.RefComercial1, 20);                                         // 37
    brancos(r, 50 + 20 + 20 + 20);                                            // 38-41
    // Only an exact "T" gives 1; an empty or other value gives 0. With the nine blanks after it
    // the field is ten columns wide, starting at column 952.
    r += c.Bloqueio == u"T" ? QLatin1Char('1') : QLatin1Char('0');            // 42
    brancos(r, 9);
    brancos(r, 30);                                                           // 43
    r += limiteExp(c.Limite);                                                 // 44
    textoExp(r, c.Classificacao, 15);                                         // 45
    textoExp(r, c.Observacoes, 150);                                          // 46
    // The widths above add up to ComprimentoRegistroCliente. A change to one of them must be
    // matched in that constant and in the system that reads the file.
    return r;
}

int EscreverExportacaoClientes(db::Database& banco, const QString& pasta)
{
    const QString destino = QDir(pasta).filePath(NomeExportacaoClientes);
    // Readable and writable by the user only: every client's personal data.
    // Synced before it takes its name: a power cut never leaves a short
    // file under the name the other system reads.
    arquivo::GravacaoSegura arquivo(destino, destino + QStringLiteral(".tmp"),
                                    QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Built at the moment of failure, so the text carries the error the file object holds then.
    const auto falha = [&] {
        return ErroComMensagem(QStringLiteral("Não foi possível gravar o arquivo %1: %2")
                                   .arg(QDir::toNativeSeparators(destino), arquivo.Erro()));
    };
    if (!arquivo.Abrir())
        throw ErroComMensagem(QStringLiteral("Não foi possível criar o arquivo %1: %2")
                                  .arg(QDir::toNativeSeparators(destino), arquivo.Erro()));
    int registros = 0;
    try {
        // The values are read by position below, so this column order, the type list and the
        // indexes must stay in step.
        auto q = db::sql::exec(banco, QStringLiteral(
            "SELECT Cliente, CGC, Nome, Fantasia, Inscricao, Endereco, Bairro, Cidade, UF, CEP, EMail, Nascimento, "
            "Fone, Fax, Vendedor, Aniversario, Banco2, RefPessoal1, RefPessoal2, AG2, RefComercial1, Bloqueio, "
            "Limite, Classificacao, Observacoes FROM Cad_Clientes ORDER BY Cliente"));
        const db::Backend b = banco.backend();
        QByteArray bloco;
        bloco.reserve(1 << 20);
        // Every column as text but the two dates and the limit.
        QList<db::FieldType> tipos(25, db::FieldType::Text);
        // 11 is Nascimento, 15 is Aniversario and 22 is Limite, counting from zero.
        tipos[11] = tipos[15] = db::FieldType::DateTime;
        tipos[22] = db::FieldType::Money;
        QVector<QVariant> v;
        while (db::sql::nextRow(*q, b, tipos, v)) {
            const auto t = [&](int i) { return v[i].toString(); };
            // Rows without a code or a name are left out and not counted, so the returned number
            // can be lower than the rows in the table.
            if (v[0].isNull() || v[2].isNull() || t(0).isEmpty() || t(2).isEmpty()) continue;
            ClienteExportado c;
            c.Cliente = t(0); c.CGC = t(1); c.Nome = t(2); c.Fantasia = t(3); c.Inscricao = t(4);
            c.Endereco = t(5); c.Bairro = t(6); c.Cidade = t(7); c.UF = t(8); c.CEP = t(9); c.EMail = t(10);
            c.Nascimento = dataDe(v[11]);
            c.Fone = t(12); c.Fax = t(13); c.Vendedor = t(14);
            c.Aniversario = dataDe(v[15]);
            c.Banco2 = t(16); c.RefPessoal1 = t(17); c.RefPessoal2 = t(18); c.AG2 = t(19); c.RefComercial1 = t(20);
            c.Bloqueio = t(21);
            // The limit arrives as Currency's raw integer, hence fromRaw. A null leaves the
            // optional empty.
            if (!v[22].isNull()) c.Limite = Currency::fromRaw(v[22].toLongLong());
            c.Classificacao = t(23); c.Observacoes = t(24);
            cp1252::encodeAppend(bloco, RegistroClienteExportado(c));
            bloco += "\r\n";
            ++registros;
            // A full record with its line end takes 1,175 bytes in Windows-1252, so a block goes
            // out after about 893 records.
            if (bloco.size() >= (1 << 20)) {
                if (!arquivo.Escrever(bloco)) throw falha();
                bloco.resize(0);   // keeps its room for the next block
            }
        }
        // The order is binding: the remaining partial block, then completion, then the final name.
        // The first step that fails stops the rest, so an incomplete file is not published.
        if (!arquivo.Escrever(bloco) || !arquivo.Concluir() || !arquivo.Publicar()) throw falha();
    } catch (...) {
        // Reached for database errors as well as write errors. The temporary file is dropped and
        // the original exception goes on to the caller.
        arquivo.Descartar();
        throw;
    }
    return registros;
}

void ModeloLayoutCliente()
{
    const QString pasta = escolhaPasta()(config::PastaTrabalho());
    // Cancelling the folder question ends the routine without a message.
    if (pasta.isEmpty()) return;
    ui::ExecutarAcao([&] {
        {
            // The inner block ends the wait cursor before the message box appears. If the export
            // throws, the success message is skipped.
            ui::CursorEspera espera;
            EscreverExportacaoClientes(BancoCadastrosRavavozov(), pasta);
        }
        ui::ShowMessage(QStringLiteral("Processo realizado com sucesso!!"));
    });
}

}

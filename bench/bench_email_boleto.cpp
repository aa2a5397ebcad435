// The slip e-mail's sending: 200 messages (the ten-line reminder with its
// slip PDF attached) through the system's SMTP sender to a mail server in
// the bench's own process with STARTTLS, login and the certificate checked
// (target: under 30 s for the 200).
//
// Floor: the same 200 messages sent with plain libcurl calls (the same
// connection options, the message bytes built once beforehand)
// (BM_PisoEmailCurl). Compare BM_EmailBoleto with it; items_per_second is
// messages a second.
#include "RazaoPiso.h"
#include "bankcollection/EmailBoleto.h"
#include "platform/net/EmailSmtp.h"
#include "platform/net/tests/ServidorSmtpTeste.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <cstring>

namespace {

// Times the sending of 200 slip e-mails to a local SMTP server, once through EnviarEmail and once
// through bare libcurl. CenarioEmail supplies the company, the PDF on disk and the message for
// each index, so both benchmarks send the same subjects, texts and attachment. Each pass starts
// its own server, sends the messages one after another and then waits for the server to finish.
// The floor's messages are assembled before its timed loop, while the other benchmark builds each
// message inside it.
constexpr int Mensagens = 200;

struct CenarioEmail {
    QTemporaryDir pasta;
    QString pdf;
    EmpresaCobranca empresa;
    CenarioEmail()
    {
        pdf = pasta.filePath(QStringLiteral("Boleto00042.pdf"));
        QFile f(pdf);
        f.open(QIODevice::WriteOnly);
        // A slip PDF's usual size.
        QByteArray conteudo("%PDF-1.4\n");
        while (conteudo.size() < 60000) conteudo += "0123456789abcdefghijklmnopqrstuvwxyz\n";
        // The loop stops at the first size of 60,000 or more: 9 bytes of header plus 1,622 lines
        // of 37 bytes make 60,023. f is local, so the file is flushed and closed when the
        // constructor ends, before a message reads it.
        f.write(conteudo);
        empresa.Email = QStringLiteral("cobranca@aguia.com.br");
        empresa.Fantasia = QStringLiteral("Águia Cargas");
    }
    // The index makes each message differ: i = 0 gives document 100000-01 for 150.00 and i = 199
    // gives 100199-01 for 151.99. The PDF is the same file for all.
    net::MensagemEmail mensagem(int i) const
    {
        TituloReceber t;
        t.Documento = QStringLiteral("%1-01").arg(100000 + i);
        t.Valor = Currency::fromCents(15000 + i);
        return MensagemEmailBoleto(empresa, t, {QStringLiteral("financeiro@cliente.com.br")}, pdf);
    }
};

net::ConfiguracaoSmtp ConfiguracaoBench(const smtpteste::ServidorSmtp& s)
{
    return {QStringLiteral("127.0.0.1"), s.porta(), QStringLiteral("cobranca"), QStringLiteral("s3nh@"), true, true,
            s.arquivoCA(), 30};
}

void BM_EmailBoleto(benchmark::State& state)
{
    CenarioEmail c;
    for (auto _ : state) {
        smtpteste::ServidorSmtp servidor(true, Mensagens);
        const net::ConfiguracaoSmtp cfg = ConfiguracaoBench(servidor);
        for (int i = 0; i < Mensagens; ++i) {
            const QString erro = net::EnviarEmail(cfg, c.mensagem(i));
            if (!erro.isEmpty()) {
                state.SkipWithError(erro.toStdString().c_str());
                return;
            }
        }
        servidor.Esperar(60000);
        // A send without an error is not enough: the server's own count must also reach 200 after
        // the wait.
        if (servidor.Mensagens() != Mensagens) state.SkipWithError("mensagens perdidas");
    }
    state.SetItemsProcessed(state.iterations() * Mensagens);
}

// Read position within one message. It only points at the bytes, so the QByteArray must outlive
// the transfer.
struct LeituraCurl {
    const QByteArray* dados;
    qsizetype pos = 0;
};

// libcurl calls this until it returns 0, which marks the end of the message. Each call copies what
// fits in the buffer and moves pos on; once pos reaches the size, resto and k are 0 and the upload
// ends.
size_t LerCurlBench(char* destino, size_t tamanho, size_t n, void* p)
{
    auto* l = static_cast<LeituraCurl*>(p);
    const size_t resto = size_t(l->dados->size() - l->pos);
    const size_t k = std::min(resto, tamanho * n);
    std::memcpy(destino, l->dados->constData() + l->pos, k);
    l->pos += qsizetype(k);
    return k;
}

void BM_PisoEmailCurl(benchmark::State& state)
{
    CenarioEmail c;
    // The messages' bytes, built once: headers, the text and the PDF in base64.
    QList<QByteArray> mensagens;
    QFile f(c.pdf);
    f.open(QIODevice::ReadOnly);
    const QByteArray anexo = f.readAll().toBase64();
    for (int i = 0; i < Mensagens; ++i) {
        const net::MensagemEmail m = c.mensagem(i);
        QByteArray d = "From: cobranca@aguia.com.br\r\nTo: financeiro@cliente.com.br\r\nSubject: =?UTF-8?B?" +
                       m.assunto.toUtf8().toBase64() + "?=\r\nMIME-Version: 1.0\r\n"
                       "Content-Type: multipart/mixed; boundary=xx\r\n\r\n--xx\r\nContent-Type: text/plain; charset=UTF-8\r\n\r\n" +
                       m.corpo.toUtf8() + "\r\n--xx\r\nContent-Type: application/pdf\r\nContent-Transfer-Encoding: base64\r\n"
                       "Content-Disposition: attachment; filename=\"Boleto00042.pdf\"\r\n\r\n";
        // Base64 is cut into lines of 76 characters, the MIME limit. The 60,023-byte PDF becomes
        // 80,032 characters, so 1,053 full lines and a last one of 4.
        for (qsizetype p = 0; p < anexo.size(); p += 76) d += anexo.mid(p, 76) + "\r\n";
        d += "--xx--\r\n";
        mensagens << d;
    }
    // Done before the loop so that libcurl's global setup is not counted in the floor's time.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    for (auto _ : state) {
        smtpteste::ServidorSmtp servidor(true, Mensagens);
        const QByteArray url = QStringLiteral("smtp://127.0.0.1:%1").arg(servidor.porta()).toLatin1();
        const QByteArray ca = servidor.arquivoCA().toLocal8Bit();
        for (int i = 0; i < Mensagens; ++i) {
            // A new handle per message has no connection to reuse, so each send pays for its own
            // connection, TLS handshake and login.
            CURL* k = curl_easy_init();
            curl_easy_setopt(k, CURLOPT_URL, url.constData());
            curl_easy_setopt(k, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
            curl_easy_setopt(k, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
            curl_easy_setopt(k, CURLOPT_CAINFO, ca.constData());
            curl_easy_setopt(k, CURLOPT_USERNAME, "cobranca");
            curl_easy_setopt(k, CURLOPT_PASSWORD, "s3nh@");
            curl_easy_setopt(k, CURLOPT_MAIL_FROM, "<cobranca@aguia.com.br>");
            // libcurl copies string options but not lists, so rcpt must stay alive until
            // curl_easy_perform returns. The same holds for l, which is passed by address.
            curl_slist* rcpt = curl_slist_append(nullptr, "<financeiro@cliente.com.br>");
            curl_easy_setopt(k, CURLOPT_MAIL_RCPT, rcpt);
            LeituraCurl l{&mensagens[i]};
            curl_easy_setopt(k, CURLOPT_READFUNCTION, LerCurlBench);
            curl_easy_setopt(k, CURLOPT_READDATA, &l);
            curl_easy_setopt(k, CURLOPT_UPLOAD, 1L);
            const CURLcode r = curl_easy_perform(k);
            // List and handle are released before the result is checked, so the early return on an
            // error leaks neither.
            curl_slist_free_all(rcpt);
            curl_easy_cleanup(k);
            if (r != CURLE_OK) {
                state.SkipWithError(curl_easy_strerror(r));
                return;
            }
        }
        servidor.Esperar(60000);
    }
    state.SetItemsProcessed(state.iterations() * Mensagens);
}

}

// One iteration is already 200 complete sends, so the count is fixed at 1 instead of letting the
// library repeat it.
BENCHMARK(BM_PisoEmailCurl)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_EmailBoleto)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // These strings are the names of the two registered benchmarks, so renaming a function means
    // changing them here too.
    RazaoPiso razao("BM_EmailBoleto", "BM_PisoEmailCurl");
    benchmark::RunSpecifiedBenchmarks(&razao);
    benchmark::Shutdown();
    return 0;
}

#!/usr/bin/python3
"""SMTP server for the tests: Debian's aiosmtpd on 127.0.0.1 and a free port.

usage: smtp_server.py FOLDER

Writes FOLDER/port once it listens. Every connection gets FOLDER/session-N.jsonl, one JSON
event per line (connect, EHLO, HELO, AUTH, NOOP, MAIL, RCPT, DATA, QUIT, closed), written
before the server replies. Every accepted message is stored as FOLDER/message-N.eml (the data
as received, dot-stuffing undone) and FOLDER/message-N.json (its envelope), also before the
reply. FOLDER/config.json, read at each new connection, sets what the server accepts:
  users               {login: password} pairs that AUTH accepts; every other login is refused
  auth_required       refuse MAIL until a login succeeded
  auth_mechanisms     the AUTH mechanisms EHLO lists (default: aiosmtpd's LOGIN PLAIN); [] = no AUTH line
  refuse_ehlo         answer EHLO with 502, so the client has to use HELO
  refused_recipients  addresses that RCPT refuses with 550
  close_on_auth       hang up when the client sends AUTH
The server ends with SIGTERM, or by itself when the process that started it is gone.
"""
import asyncio
import json
import os
import sys
import warnings

from aiosmtpd.smtp import MISSING, SMTP, AuthResult

FOLDER = sys.argv[1]
PARENT = os.getppid()
warnings.filterwarnings("ignore")


def path(name):
    return os.path.join(FOLDER, name)


def write_atomic(name, data):
    tmp = path(name + ".tmp")
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path(name))


def load_config():
    try:
        with open(path("config.json"), encoding="utf-8") as f:
            return json.load(f)
    except FileNotFoundError:
        return {}


def text(value):
    return value.decode("latin-1") if isinstance(value, (bytes, bytearray)) else value


class Counters:
    sessions = 0
    messages = 0


class EventLog:
    def __init__(self, number):
        self.file = open(path(f"session-{number}.jsonl"), "a", encoding="utf-8")

    def add(self, event, **fields):
        self.file.write(json.dumps(dict(event=event, **fields)) + "\n")
        self.file.flush()


class Handler:
    def __init__(self, config, log):
        self.config = config
        self.log = log

    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        self.log.add("EHLO", arg=hostname)
        if self.config.get("refuse_ehlo"):
            return ["502 5.5.2 EHLO not accepted"]
        session.host_name = hostname
        mechanisms = self.config.get("auth_mechanisms")
        if mechanisms is not None:
            responses = [r for r in responses if not r[4:].upper().startswith("AUTH")]
            if mechanisms:
                responses.insert(len(responses) - 1, "250-AUTH " + " ".join(mechanisms))
        return responses

    async def handle_HELO(self, server, session, envelope, hostname):
        self.log.add("HELO", arg=hostname)
        session.host_name = hostname
        return "250 " + server.hostname

    async def handle_AUTH(self, server, session, envelope, args):
        if not self.config.get("close_on_auth"):
            return MISSING
        self.log.add("AUTH", mechanism=args[0], accepted=False)
        server.transport.close()
        return None

    async def handle_NOOP(self, server, session, envelope, arg):
        self.log.add("NOOP")
        return MISSING

    async def handle_MAIL(self, server, session, envelope, address, options):
        self.log.add("MAIL", arg=address)
        return MISSING

    async def handle_RCPT(self, server, session, envelope, address, options):
        refused = address in self.config.get("refused_recipients", [])
        self.log.add("RCPT", arg=address, accepted=not refused)
        if refused:
            return f"550 5.1.1 <{address}>: Recipient address rejected"
        return MISSING

    async def handle_DATA(self, server, session, envelope):
        Counters.messages += 1
        number = Counters.messages
        write_atomic(f"message-{number}.eml", envelope.original_content)
        write_atomic(f"message-{number}.json", json.dumps(
            {"mail_from": envelope.mail_from, "rcpt_tos": envelope.rcpt_tos}).encode("utf-8"))
        self.log.add("DATA", accepted=True)
        return "250 OK"

    async def handle_QUIT(self, server, session, envelope):
        self.log.add("QUIT")
        return MISSING


class LoggedSMTP(SMTP):
    def __init__(self, log, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.event_log = log

    def connection_lost(self, error):
        self.event_log.add("closed")
        super().connection_lost(error)


def new_session():
    config = load_config()
    Counters.sessions += 1
    log = EventLog(Counters.sessions)
    log.add("connect")
    users = config.get("users", {})

    def authenticator(server, session, envelope, mechanism, auth_data):
        login, password = text(auth_data.login), text(auth_data.password)
        accepted = users.get(login) == password
        log.add("AUTH", mechanism=mechanism, login=login, password=password, accepted=accepted)
        return AuthResult(success=accepted, handled=False)

    return LoggedSMTP(log, Handler(config, log), hostname="smtp.test", auth_require_tls=False,
                      auth_required=bool(config.get("auth_required")), authenticator=authenticator)


async def main():
    loop = asyncio.get_running_loop()
    server = await loop.create_server(new_session, "127.0.0.1", 0)
    write_atomic("port", str(server.sockets[0].getsockname()[1]).encode("ascii"))
    while os.getppid() == PARENT:
        await asyncio.sleep(1)


asyncio.run(main())
